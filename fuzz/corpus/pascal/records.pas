type TRec = record a: Integer; b: String; end; TArr = array of TRec;
const C = 3;
var r: TRec; a: TArr; d: TDateTime;
procedure P(var x: TRec); begin x.a := x.a + C; end;
SetLength(a, 2); a[1].b := 'x'; P(a[1]); d := EncodeDate(2024, 3, 5);
try raise Exception.Create('e'); except Write(FormatDateTime('yyyy', d)); end;
repeat r.a := r.a + 1 until r.a > 5