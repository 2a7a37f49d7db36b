/*
 * Builds canned answers for a fake SQL Server driver. The column helpers produce TColumn values of
 * name, SQL type, column size and decimal digits. Each *Answer function pairs a fragment of query
 * text with a TResult of columns and rows, where every value is text and a std::nullopt stands for
 * NULL. LumboAnswers puts the answers for one run into a single list and chooses the Lumbora or
 * Lumbex product rows.
 */
#pragma once
// A Lumbo database as a SQL Server answers the twelve scripts' queries: the rows of each
// named dataset typed as the driver describes them (varchar, int, decimal with precision
// and scale, datetime). Golden files in tests/lumbo/expected follow from these rows and the
// record layouts.
#include <optional>
#include <string>
#include <vector>

#include "tests/lumbo/SqlServerDriver.h"

namespace imp::lumbotest {

// A text value, or NULL for nullptr.
inline std::optional<std::string> Opt(const char* text) {
  // Turns a null pointer into std::nullopt, so helpers can pass nullptr wherever a column should
  // read as NULL.
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// Text columns report their length as column size and 0 decimal digits.
inline TColumn VarChar(std::string name, SQLULEN size) {
  return {std::move(name), SQL_VARCHAR, size, 0};
}
// Integer columns report column size 10 and no decimal digits.
inline TColumn Int(std::string name) { return {std::move(name), SQL_INTEGER, 10, 0}; }
// The scale goes into the decimal-digits slot; ParametersAnswer uses decimal(10, 2).
inline TColumn Decimal(std::string name, SQLULEN precision, SQLSMALLINT scale) {
  return {std::move(name), SQL_DECIMAL, precision, scale};
}
// Size 23 with 3 digits matches the text form yyyy-mm-dd hh:mm:ss.fff, which is 23 characters with
// three fractional digits.
inline TColumn DateTime(std::string name) { return {std::move(name), SQL_TYPE_TIMESTAMP, 23, 3}; }

// The catalog query behind TableExist: the work tables once a first run made them.
inline TAnswer TablesAnswer(bool workTables) {
  // The list of names starts empty; the four work tables are listed only when workTables is set,
  // and "produtos" is always listed last.
  TResult r{{VarChar("name", 128)}, {}};
  if (workTables) {
    for (const char* name : {"IMP_FAMILIES", "IMP_FAMILY", "imp_params", "IMP_SUBFAMILY"})
      r.rows.push_back({name});
  }
  r.rows.push_back({"produtos"});
  return {"from sys.tables", r};
}

// The default group query: one row, the dates as datetime and each parameter as text.
inline TAnswer GroupAnswer() {
  TResult r;
  // DATAINI and DATAFIM appear twice, once typed as datetime and once as text; SELECTED_STORES is
  // an empty string, not NULL.
  r.columns = {DateTime("DATAINI"),       DateTime("DATAFIM"),      VarChar("SELECTED_STORES", 250),
               VarChar("DATA", 250),      VarChar("DATAINI", 250),  VarChar("DATAFIM", 250),
               VarChar("ROUNDCURR", 250), VarChar("ROUNDTOT", 250), VarChar("ROUNDQNT", 250)};
  r.rows = {{"2026-03-01 00:00:00.000", "2026-03-07 00:00:00.000", "", "2026-03-01", "2026-03-01",
             "2026-03-07", "2", "2", "3"}};
  return {"as datetime) DATAINI", r};
}

inline TAnswer ParametersAnswer() {
  // param_value is a decimal column whose values are given as text with two decimals; the text
  // column is empty in every row.
  TResult r{{VarChar("param_type", 4), VarChar("new_code", 10), VarChar("description", 20),
             Decimal("param_value", 10, 2), VarChar("text", 4)},
            {}};
  // The tax rates: code 2 twice with two rates, both ranked 2; code 3 ranked 4.
  r.rows = {{"TIVA", "1", "Normal", "23.00", ""},
            {"TIVA", "2", "Intermedia", "12.00", ""},
            {"TIVA", "2", "Intermedia", "13.00", ""},
            {"TIVA", "4", "Reduzida", "6.00", ""},
            {"SIZE", "1", "Pequeno", "0.00", ""},
            {"SIZE", "2", "Normal", "0.00", ""},
            {"SIZE", "3", "Grande", "0.00", ""},
            {"ZIMP", "1", "D. Externos", "0.00", ""},
            {"ZIMP", "2", "D. Internos", "0.00", ""},
            {"ZIMP", "3", "Cozinha", "0.00", ""},
            {"ZIMP", "4", "Gelataria", "0.00", ""},
            {"ZIMP", "5", "N\u00e3o Imprime", "0.00", ""},
            {"UNID", "Kg", "Quilograma", "0.00", ""},
            {"UNID", "Mt", "Metro", "0.00", ""},
            {"UNID", "Un", "Unidade", "0.00", ""},
            {"UNID", "Lt", "Litro", "0.00", ""},
            {"TPRC", "1", "Pre\u00e7o Venda", "0.00", ""},
            {"TPRC", "2", "PVP2", "0.00", ""},
            {"TPRC", "3", "PVP3", "0.00", ""},
            {"TPRC", "4", "PVP4", "0.00", ""},
            {"TPRC", "5", "PVP5", "0.00", ""},
            {"QCLI", "1", "Normal", "0.00", ""},
            {"QCLI", "2", "Fraco", "0.00", ""},
            {"QCLI", "3", "Bom", "0.00", ""},
            {"QCLI", "4", "Muito Bom", "0.00", ""},
            {"QCLI", "5", "Empresa", "0.00", ""},
            {"QCLI", "6", "Fim de Semana", "0.00", ""},
            {"ZONA", "1", "Zona 1", "0.00", ""}};
  return {"as param_value,", r};
}

// Family 3 ranked 1 with one sub-family; family 7 ranked 2 with ten (201 to 209, then 210).
inline TAnswer FamilyAnswer() {
  // The column sizes 4, 40, 13 and 34 match the prefix lengths taken by the add lambda below.
  TResult r{{VarChar("new_code", 4), VarChar("name", 40), VarChar("shortname", 13),
             VarChar("button_name", 34)},
            {}};
  // Derives shortname and button_name as the first 13 and 34 bytes of the description; "Petiscos e
  // Tapas da Casa" becomes "Petiscos e Ta" as shortname and stays whole as button_name, since
  // substr stops at the end.
  const auto add = [&r](std::string code, const std::string& description) {
    r.rows.push_back(
        {std::move(code), description, description.substr(0, 13), description.substr(0, 34)});
  };
  add("100", "Bebidas");
  add("101", "Cervejas");
  add("200", "Comidas");
  const char* const subs[] = {"Sopas",  "Entradas",   "Peixe",
                              "Carne",  "Massas",     "Saladas",
                              "Pizzas", "Sobremesas", "Petiscos e Tapas da Casa",
                              "Menus"};
  // Index 0 to 9 gives codes 201 to 210, one for each entry of subs.
  for (int i = 0; i < 10; ++i) add(std::to_string(201 + i), subs[i]);
  return {"as shortname,", r};
}

// The 32 columns in the order in which ProductRow fills its values.
inline std::vector<TColumn> ProductColumns() {
  return {VarChar("code", 6),
          VarChar("order_code", 5),
          VarChar("halfdose_code", 6),
          VarChar("family_code", 4),
          VarChar("name", 40),
          VarChar("short_name", 13),
          VarChar("button_name", 32),
          Int("btn_order"),
          Int("product_size"),
          Int("accounting_type"),
          VarChar("unit", 2),
          VarChar("radio_conversion", 7),
          VarChar("discount_group", 1),
          VarChar("comission_group", 1),
          Int("print_sort_order"),
          Int("print_sort_doc"),
          VarChar("printing_zone", 2),
          VarChar("table_tax", 1),
          VarChar("direct_tax", 1),
          VarChar("price1", 12),
          VarChar("price2", 12),
          VarChar("price3", 12),
          VarChar("price4", 12),
          VarChar("price5", 12),
          VarChar("change_sale_price", 1),
          VarChar("grant_offer", 1),
          Int("product_type"),
          Int("class"),
          Int("button_color"),
          VarChar("bar_code", 20),
          VarChar("net_weight", 8),
          VarChar("unit_weight", 11)};
}

// Only the arguments vary between products. name fills both name and button_name, tax fills both
// table_tax and direct_tax, and a null family or tax becomes NULL; every other column gets the
// same value in every product.
inline TRow ProductRow(const char* code, const char* order, const char* family, const char* name,
                       const char* shortName, const char* tax, const char* p1, const char* p2,
                       const char* p3, const char* p4, const char* p5, const char* barCode,
                       const char* netWeight) {
  TRow row{code, order,    "0",      Opt(family), name,  shortName, name,      "0",
           "2",  "0",      "Un",     "1.000",     "",    "",        "1",       "1",
           "2",  Opt(tax), Opt(tax), p1,          p2,    p3,        p4,        p5,
           "T",  "T",      "0",      "0",         "245", barCode,   netWeight, "0.000000"};
  return row;
}

// Lumbora: the order code from codigopp, the short name from descricaocurta, five prices and
// the tare. The second product has neither family nor tax rate.
inline TAnswer LumboraProductAnswer() {
  // Compared with LumbexProductAnswer, these rows have a separate order code and short name for
  // the first product, nonzero prices 4 and 5 and a nonzero net weight.
  return {"p.pvp2",
          {ProductColumns(),
           {ProductRow("1", "15", "101", "Super Bock 33cl", "S.Bock", "1", "1.2000", "1.3000",
                       "1.4000", "1.5000", "1.6000", "5601164900158", "0.330"),
            ProductRow("2", "2", nullptr, "Bitoque", "Bitoque", nullptr, "8.5000", "9.0000",
                       "9.5000", "10.0000", "10.5000", "", "0.000"),
            ProductRow("123456", "12345", "210", "Menu do Dia", "Menu", "4", "12.7500", "0.0000",
                       "0.0000", "0.0000", "0.0000", "2000000000017", "1.250")}}};
}

// Lumbex: the order code and short name from the product itself, prices 4 and 5 and the net
// weight zero.
inline TAnswer LumbexProductAnswer() {
  return {"p.precovenda2",
          {ProductColumns(),
           {ProductRow("1", "1", "101", "Super Bock 33cl", "Super Bock 33", "1", "1.2000", "1.3000",
                       "1.4000", "0.0000", "0.0000", "5601164900158", "0.000"),
            ProductRow("2", "2", nullptr, "Bitoque", "Bitoque", nullptr, "8.5000", "9.0000",
                       "9.5000", "0.0000", "0.0000", "", "0.000"),
            ProductRow("123456", "12345", "210", "Menu do Dia", "Menu do Dia", "4", "12.7500",
                       "0.0000", "0.0000", "0.0000", "0.0000", "2000000000017", "0.000")}}};
}

inline TAnswer EmployeeAnswer() {
  TResult r;
  // The 39 employee columns, in the order of the values pushed for each employee below.
  r.columns = {VarChar("code", 6),
               VarChar("name", 35),
               VarChar("dictionary", 5),
               VarChar("internal_name", 16),
               VarChar("address", 35),
               VarChar("city", 30),
               VarChar("postal_code", 25),
               VarChar("phone", 20),
               VarChar("tax_number", 20),
               VarChar("identification", 20),
               VarChar("hire_date", 10),
               VarChar("card_number", 10),
               Int("receive_from"),
               Int("send_to"),
               VarChar("comission_code", 1),
               VarChar("category", 1),
               VarChar("passwfo", 4),
               Int("button_color"),
               VarChar("table_group", 32),
               VarChar("locks_table", 1),
               VarChar("purge_order", 1),
               VarChar("purge_wsubtotal", 1),
               VarChar("handle_order", 1),
               VarChar("query_table", 1),
               VarChar("close_table", 1),
               VarChar("radio_close_table", 1),
               VarChar("handle_invoice", 1),
               VarChar("update_cc", 1),
               Int("offer_price_code"),
               VarChar("perc_offer_price", 6),
               VarChar("base_offer", 9),
               Int("consumption_price"),
               VarChar("perc_consumption_price", 6),
               VarChar("base_consumption", 9),
               VarChar("changed", 1),
               VarChar("deleted", 1),
               VarChar("deleted_date", 10),
               VarChar("cashierfund", 9),
               VarChar("reserved1", 9)};
  for (const auto& [code, name] :
       {std::pair{"1", "Ana Sousa"}, std::pair{"2", "Jo\u00e3o Pires"}}) {
    // internal_name is the first 16 bytes of the name; both names are shorter than that, so it
    // equals the name.
    r.rows.push_back({code,         name,     "",       std::string(name).substr(0, 16),
                      "",           "",       "",       "",
                      "",           "",       "",       "",
                      "0",          "0",      "",       "",
                      "",           "245",    "1:1000", "T",
                      "T",          "T",      "T",      "T",
                      "T",          "T",      "T",      "T",
                      "1",          "100.00", "5.00",   "1",
                      "100.00",     "5.00",   "T",      "F",
                      "01/01/1970", "0",      "0"});
  }
  return {"from empregados", r};
}

// The lumbora flag changes only birth_date: Lumbex rows get an empty string there instead of the
// given birth text.
inline TResult ClientResult(bool lumbora) {
  TResult r;
  r.columns = {VarChar("code", 6),
               VarChar("associate", 6),
               VarChar("name", 40),
               VarChar("address", 35),
               VarChar("city", 30),
               VarChar("postal_code", 25),
               VarChar("phone", 20),
               VarChar("fax", 20),
               VarChar("tax_number", 20),
               VarChar("discount_group", 1),
               VarChar("card_number", 10),
               VarChar("card_expiration", 10),
               VarChar("monolevel_client", 6),
               VarChar("quality", 1),
               VarChar("credit_limit", 13),
               VarChar("total_credit", 13),
               VarChar("total_debt", 13),
               VarChar("balance", 13),
               VarChar("birth_date", 10),
               VarChar("zone", 4),
               VarChar("obs", 43),
               VarChar("pvp", 1),
               VarChar("points", 6),
               VarChar("address_obs", 40)};
  // Every client shares the fixed values: associate 0, quality 1, zone 1 and credit fields "0,00"
  // with a comma; fax and obs may be NULL.
  const auto add = [&](const char* code, const char* name, const char* address, const char* postal,
                       const char* phone, const char* fax, const char* nif, const char* born,
                       const char* obs) {
    r.rows.push_back({code,
                      "0",
                      name,
                      address,
                      "",
                      postal,
                      phone,
                      Opt(fax),
                      nif,
                      "",
                      "",
                      "",
                      "0",
                      "1",
                      "0,00",
                      "0,00",
                      "0,00",
                      "0,00",
                      lumbora ? Opt(born) : TRow::value_type(""),
                      "1",
                      Opt(obs),
                      "0",
                      "0",
                      ""});
  };
  // Born 5 March 1980; born "1899-12-30" (no date), which the query gives as empty; no date.
  add("1", "Ana Lopes", "Rua das Flores 12", "1000-100", "213000000", "213000001", "500000000",
      "05/03/1980", "Cliente habitual");
  // The second client has a NULL fax and a NULL obs.
  add("2", "Bruno Dias", "Av. da Liberdade 200", "4000-001", "220000000", nullptr, "123456789", "",
      nullptr);
  // The third client has a NULL birth date and an empty obs.
  add("3", "Carla Mendes", "Largo do Rossio 1", "", "", "", "", nullptr, "");
  return r;
}

inline TAnswer WarehouseAnswer() {
  return {"from armazens",
          {{VarChar("code", 6), VarChar("name", 20)},
           {{"1", "Armazem Central"}, {"2", "Bar da Praia"}, {"3", "Cozinha"}}}};
}

// The checks of the import format's limits, all passed: every count is within its limit
// (" as n from ") and no value outgrows its field ("holds").
inline TAnswer CountAnswer(const char* contains, const char* n) {
  // One integer column n holding the single row given.
  return {contains, {{Int("n")}, {{n}}}};
}
inline TAnswer ValueAnswer(const char* contains, std::vector<TRow> rows) {
  // The columns src, val, fld and holds; LumboAnswers passes no rows, so every value check finds
  // nothing.
  return {contains,
          {{VarChar("src", 22), VarChar("val", 40), VarChar("fld", 11), VarChar("holds", 29)},
           std::move(rows)}};
}

// The answers of a whole run of one list; workTables says whether they exist already.
inline std::vector<TAnswer> LumboAnswers(bool lumbora, bool workTables) {
  // The clients' answer is built inline from ClientResult with the fragment "from clientes"; only
  // the table list and the product rows depend on the two flags.
  return {CountAnswer(" as n from ", "0"),
          ValueAnswer("holds", {}),
          TablesAnswer(workTables),
          GroupAnswer(),
          ParametersAnswer(),
          FamilyAnswer(),
          lumbora ? LumboraProductAnswer() : LumbexProductAnswer(),
          EmployeeAnswer(),
          {"from clientes", ClientResult(lumbora)},
          WarehouseAnswer()};
}

}  // namespace imp::lumbotest
