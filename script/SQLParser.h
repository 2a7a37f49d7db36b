#pragma once
// TSQLParser of unit SQLParser: cuts the <PARAMS> declarations out of a script or query
// text, completes them (value lists, defaults, positions) from the database and known
// values, and writes them as the parameter dialog's XML or as JSON. Made for one text and
// used on one thread; the database it is given is not owned.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/XML.h"
#include "dac/DACComponents.h"
#include "rtl/StringList.h"

namespace imp::sqlparser {

// One open result of a value or default query.
class TParamsQuery {
 public:
  virtual ~TParamsQuery() = default;
  [[nodiscard]] virtual int FieldCount() const = 0;
  // Moves to the next row and gives its values as text in column order (Null as ""): the
  // first keys columns as key texts that read back as the values the database gave
  // (ColumnKeyText), the others as their field texts; false after the last row.
  virtual bool Fetch(std::vector<std::string>& values, int keys) = 0;
};

// A transaction of its own on the parser's database with a script host made on it; the
// transaction ends with the object.
class TParamsSession {
 public:
  virtual ~TParamsSession() = default;
  // The script host's ExecuteScripts: every tag section of text replaced by the output of
  // its block, run with the values of params; a failing block raises its result text.
  virtual std::string ExecuteScripts(std::string_view text, std::string_view tag,
                                     const TDACParams& params) = 0;
  // Opens sql in the session's transaction with the values of same-named params.
  virtual std::unique_ptr<TParamsQuery> OpenQuery(std::string_view sql,
                                                  const TDACParams& params) = 0;
};

// What the parser needs of its database; the callers bind it to the source database.
class TParamsDatabase {
 public:
  virtual ~TParamsDatabase() = default;
  [[nodiscard]] virtual std::unique_ptr<TParamsSession> StartSession() = 0;
};

class TSQLParser {
 public:
  TSQLParser();
  ~TSQLParser();
  TSQLParser(const TSQLParser&) = delete;
  TSQLParser& operator=(const TSQLParser&) = delete;

  // The database of value and default queries and script blocks; needed only by
  // declarations that run one (EAssertionFailed when it is missing then).
  [[nodiscard]] TParamsDatabase* DataBase() const { return database_; }
  void SetDataBase(TParamsDatabase* database) { database_ = database; }
  // Known values: defaults of the parameters of the same name, and query parameters.
  [[nodiscard]] const TDACParams& UserParams() const { return user_params_; }
  // Replaces the known values by copies of params.
  void SetUserParams(const TODBCParams& params);
  // Declared names in document order, over every Parse of this parser.
  [[nodiscard]] const TStringList& ParamNames() const { return param_names_; }
  // The processed declarations (the root of the tolerant read), or nullptr.
  [[nodiscard]] const xml::TXMLNode* XML() const { return xml_.get(); }

  // A blank sql gives "" and changes nothing. Otherwise processes the first <PARAMS>
  // section and returns sql without it (unchanged when there is none). Raises
  // "Parameter without name", "Duplicated parameter :NAME", "Invalid sintax for tree
  // params.", the section errors and the errors of queries and script blocks.
  std::string Parse(std::string_view sql);
  // The param elements found by the last Parse, nested ones included.
  [[nodiscard]] int ParamCount() const { return param_count_; }

  // Appends "<params>", one item per top-level node (element names lower-cased; an item
  // may hold several lines) and "</params>"; nothing without declarations.
  void GetParamsAsXML(TStringList& list) const;
  // The list's text becomes the JSON of that XML.
  void GetParamsAsJSON(TStringList& list) const;
  // Format "json" or "xml" (exactly); Exception "invalid params format " + format.
  void GetParams(TStringList& list, std::string_view format) const;

 private:
  void ProcessNode(xml::TXMLNode& node);
  void ProcessParam(xml::TXMLNode& param);
  void FillDefault(xml::TXMLNode& param, std::string_view name, std::string_view type);
  void FillValueList(std::string_view kind, xml::TXMLNode* values, bool translate);

  TParamsDatabase* database_ = nullptr;
  TDACParams user_params_;
  TStringList param_names_;
  int param_count_ = 0;
  std::unique_ptr<xml::TXMLNode> xml_;
};

}  // namespace imp::sqlparser
