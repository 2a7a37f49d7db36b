// The SQL Server and Firebird catalog queries of TDACDatabase through the scripted driver
// manager: the exact SQL sent and what is read back from the rows.
#include <gtest/gtest.h>

#include "dac/DACDatabase.h"
#include "tests/dac/FakeODBC.h"

namespace imp {
namespace {

using fake::Column;
using fake::Result;
const std::optional<std::string> kNull;
using TRows = std::vector<std::vector<std::optional<std::string>>>;

// Builds a scripted result whose columns are all declared SQL_VARCHAR of size 128, named in the
// order given, so numeric catalog cells such as DATA_TYPE "4" or KEY_SEQ "1" reach the component
// as text and must be converted by it.
Result Text(std::vector<std::string> names, TRows rows) {
  Result r;
  for (std::string& name : names) r.columns.push_back({std::move(name), SQL_VARCHAR, 128});
  r.rows = std::move(rows);
  return r;
}

// The columns and primary-keys calls answer by position, as the catalog does.
Result ColumnsRows(TRows rows) {
  // The fifth cell is the ODBC type code and the seventh the size: in the rows below 4 comes back
  // as ftInteger and 12 as ftString, and COLUMN_SIZE "40" becomes Size 40.
  return Text({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "DATA_TYPE", "TYPE_NAME",
               "COLUMN_SIZE"},
              std::move(rows));
}
// KEY_SEQ, the fifth cell, is the column's place in the key; a row with "1" gives that field
// PKOrder 1, and a field with no row keeps PKOrder 0.
Result KeyRows(TRows rows) {
  return Text({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"},
              std::move(rows));
}

// override_ is declared before db_, so the fake driver table is in place before db_ is built and,
// members being destroyed in reverse order, outlives it.
class DACDatabaseFake : public ::testing::Test {
 protected:
  // fake::State() is one object shared by every test, so it is reset before each one.
  void SetUp() override { fake::Reset(); }
  // Connects with the given driver; the connect's own table lookup is answered by tables.
  void Connect(const char* driverName, const char* dbms, std::vector<std::string> params,
               Result tables) {
    fake::State().driverName = driverName;
    fake::State().dbmsName = dbms;
    // The queue of scripted answers is consumed in the order the component sends its statements;
    // at this point it holds only the answer for the table lookup that Open makes.
    fake::State().results = {std::move(tables)};
    db_.LoginPrompt = false;
    db_.SetParams(std::move(params));
    db_.Open();
    // Cleared after Open so that each test's check of sent sees only the SQL of the calls it makes
    // itself.
    fake::State().sent.clear();
  }
  fake::TFakeODBCOverride override_{fake::FakeODBCTable()};
  TDACDatabase db_;
};

TEST_F(DACDatabaseFake, SqlServerTablesFieldsAndKeys) {
  Connect("sqlncli10.dll", "Microsoft SQL Server",
          {"Driver=SQL Server Native Client 10.0", "SERVER=srv", "DATABASE=shop"},
          Text({"name"}, {{"ITEMS"}}));
  // The kind comes from the driver library name and the reported DBMS name set in Connect.
  ASSERT_EQ(db_.DBType(), DBMsSqlServer);
  const char* const kTables = "select name from sys.tables WITH(NOLOCK) ORDER BY name";

  // The trailing spaces of "ITEMS  " are trimmed in the result, and the names keep the order the
  // query returns them in.
  fake::State().results = {Text({"name"}, {{"ITEMS  "}, {"Orders"}})};
  std::vector<std::string> tables;
  db_.GetTableNames(&tables, true, true);
  EXPECT_EQ(tables, (std::vector<std::string>{"ITEMS", "Orders"}));
  EXPECT_EQ(fake::State().sent, (std::vector<std::string>{kTables}));

  fake::State().sent.clear();
  // Three answers queued in the order they are asked for: SQLColumns, the sys.columns lookup, then
  // SQLPrimaryKeys. The ITEMSX row is dropped because its table name differs; the lookup's "items
  // " / "NAME" row still matches ITEMS.Name, since names are compared ignoring case and trailing
  // spaces, while the Orders row is kept for later.
  fake::State().results = {
      ColumnsRows({{"", "dbo", "ITEMS", "ID", "4", "int identity", "10"},
                   {"", "dbo", "ITEMS", "Name", "12", "varchar", "40"},
                   {"", "dbo", "ITEMS", "Total", "4", "int", "10"},
                   {"", "dbo", "ITEMSX", "Other", "4", "int", "10"}}),
      Text({"TABLE_NAME", "COLUMN_NAME", "READONLY", "NULLABLE"}, {{"ITEMS", "ID", "0", "0"},
                                                                   {"items ", "NAME", "0", "1"},
                                                                   {"ITEMS", "Total", "1", "1"},
                                                                   {"Orders", "ID", "0", "1"}}),
      KeyRows({{"", "dbo", "ITEMS", "ID", "1", "PK_ITEMS"}})};
  // Asked as "items" but sent as "ITEMS": the name is matched against the table list without
  // regard to case and the list's spelling is used in the catalog calls.
  const std::vector<TFieldInfo> fields = db_.GetFieldNames("items");
  EXPECT_EQ(fake::State().sent,
            (std::vector<std::string>{
                "SQLColumns ITEMS",
                "select\n"
                "  OBJECT_NAME(Col.OBJECT_ID) TABLE_NAME,\n"
                "  Col.name COLUMN_NAME,\n"
                "  Col.is_computed READONLY,\n"
                "  Col.is_nullable NULLABLE\n"
                "FROM sys.columns AS Col WITH(NOLOCK)\n"
                "\t left Join SysComments Comments WITH(NOLOCK) ON\tCol.object_id = Comments.id "
                "And Col.column_id = Comments.number\n"
                "\t join sys.tables WITH(NOLOCK) on OBJECT_NAME(Col.OBJECT_ID) = sys.tables.name",
                "SQLPrimaryKeys ITEMS"}));
  // Worked from the rows above: "int identity" makes ID AutoInc; READONLY "1" makes Total
  // ReadOnly; NULLABLE "0" makes ID not nullable; the single key row makes ID the key with order
  // 1.
  const struct {
    const char* name;
    TFieldType type;
    int size;
    bool autoInc, readOnly, nullable, key;
    int order;
  } expected[] = {{"ID", ftInteger, 10, true, false, false, true, 1},
                  {"Name", ftString, 40, false, false, true, false, 0},
                  {"Total", ftInteger, 10, false, true, true, false, 0}};
  ASSERT_EQ(fields.size(), 3u);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(fields[i].FieldName, expected[i].name);
    EXPECT_EQ(fields[i].DataType, expected[i].type);
    EXPECT_EQ(fields[i].Size, expected[i].size);
    // On SQL Server DataTypeName stays empty although TYPE_NAME is filled; the Firebird test below
    // fills it from the field source instead.
    EXPECT_EQ(fields[i].DataTypeName, "");
    EXPECT_EQ(fields[i].AutoInc, expected[i].autoInc);
    EXPECT_EQ(fields[i].ReadOnly, expected[i].readOnly);
    EXPECT_EQ(fields[i].Nullable, expected[i].nullable);
    EXPECT_EQ(fields[i].PrimaryKey, expected[i].key);
    EXPECT_EQ(fields[i].PKOrder, expected[i].order);
  }

  // Cached: the keys and a second table's fields need no new column lookup.
  fake::State().sent.clear();
  // Nothing is queued for this call and the check at the end of the block lists only the two
  // Orders calls, so the keys come from what the ITEMS field lookup stored.
  EXPECT_EQ(db_.GetPrimaryKeys("ITEMS"), (std::vector<std::string>{"ID"}));
  // No sys.columns query is queued; Orders.ID gets Nullable true from the "Orders","ID","0","1"
  // row read during the ITEMS lookup.
  fake::State().results = {ColumnsRows({{"", "dbo", "Orders", "ID", "4", "int", "10"}}),
                           KeyRows({})};
  ASSERT_EQ(db_.GetFieldNames("ORDERS").size(), 1u);
  // A second GetFieldNames on the same table is answered from the cache: the check below shows
  // SQLColumns sent only once.
  EXPECT_TRUE(db_.GetFieldNames("ORDERS")[0].Nullable);
  EXPECT_EQ(fake::State().sent,
            (std::vector<std::string>{"SQLColumns Orders", "SQLPrimaryKeys Orders"}));

  fake::State().sent.clear();
  // The table name carries a trailing space, which is trimmed into RELATION_NAME.
  fake::State().results = {
      Text({"ForeignKey", "TableName", "ColumnName", "ReferenceTableName", "ReferenceColumnName",
            "delete_referential_action_desc", "update_referential_action_desc"},
           {{"FK_ORD_ITEM", "Orders ", "ITEM", "ITEMS", "ID", "CASCADE", "NO_ACTION"}})};
  const TRelationInfoArray& relations = db_.RelationList();
  EXPECT_EQ(fake::State().sent,
            (std::vector<std::string>{
                " SELECT f.name AS ForeignKey,\n"
                " OBJECT_NAME(f.parent_object_id) AS TableName,\n"
                " COL_NAME(fc.parent_object_id, fc.parent_column_id) AS ColumnName,\n"
                " OBJECT_NAME (f.referenced_object_id) AS ReferenceTableName,\n"
                " COL_NAME(fc.referenced_object_id, fc.referenced_column_id) AS "
                "ReferenceColumnName,\n"
                " f.delete_referential_action_desc ,\n"
                " f.update_referential_action_desc\n"
                " FROM sys.foreign_keys AS f INNER JOIN sys.foreign_key_columns AS fc ON "
                "f.OBJECT_ID = fc.constraint_object_id\n"
                " order by TableName , ForeignKey"}));
  ASSERT_EQ(relations.size(), 1u);
  const TRelationInfo& r = relations[0];
  // Mapping by column: TableName to RELATION_NAME, ForeignKey to CONSTRAINT_NAME,
  // ReferenceTableName to FK_TABLE, ReferenceColumnName to FK_FIELD and ColumnName to ONFIELD;
  // CONSTRAINT_TYPE is the fixed "FOREIGN KEY", and CONST_NAME_UQ and INDEX_NAME stay empty
  // because this query has no column for them.
  EXPECT_EQ(std::vector<std::string>({r.RELATION_NAME, r.CONSTRAINT_NAME, r.CONSTRAINT_TYPE,
                                      r.CONST_NAME_UQ, r.UPDATE_RULE, r.DELETE_RULE, r.FK_TABLE,
                                      r.INDEX_NAME, r.FK_FIELD, r.ONFIELD}),
            (std::vector<std::string>{"Orders", "FK_ORD_ITEM", "FOREIGN KEY", "", "NO_ACTION",
                                      "CASCADE", "ITEMS", "", "ID", "ITEM"}));
}

TEST_F(DACDatabaseFake, FirebirdTablesFieldsAndRelations) {
  // The same answer is used twice, once for the connect and once for GetTableNames, with NULL
  // catalog, schema and remarks cells.
  const Result tables = Text({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
                             {{kNull, kNull, "ITEMS", "TABLE", kNull}});
  Connect("OdbcFb.dll", "Firebird 2.5", {"Driver=Firebird/InterBase(r) driver", "DbName=x.fdb"},
          tables);
  ASSERT_EQ(db_.DBType(), DBFirebird);

  fake::State().results = {tables};
  // With no target vector the names are read only through TableList(); on Firebird the lookup goes
  // through SQLTables rather than a catalog query.
  db_.GetTableNames(nullptr, false, true);
  EXPECT_EQ(db_.TableList(), (std::vector<std::string>{"ITEMS"}));
  ASSERT_EQ(fake::State().sent.size(), 1u);
  EXPECT_TRUE(fake::State().sent[0].starts_with("SQLTables")) << fake::State().sent[0];

  fake::State().sent.clear();
  // The lookup rows are padded with spaces, as Firebird returns fixed-width names; NOTE has no
  // lookup row, so it keeps an empty DataTypeName, is not ReadOnly and counts as nullable.
  fake::State().results = {
      ColumnsRows({{kNull, kNull, "ITEMS", "ID", "4", "INTEGER", "10"},
                   {kNull, kNull, "ITEMS", "PRICE", "4", "INTEGER", "10"},
                   {kNull, kNull, "ITEMS", "NOTE", "12", "VARCHAR", "20"}}),
      Text({"RDB$RELATION_NAME", "RDB$FIELD_NAME", "RDB$FIELD_SOURCE", "RDB$DESCRIPTION",
            "READ_ONLY", "NULLABLE"},
           {{"ITEMS      ", "ID         ", "D_KEY      ", kNull, "0", "0"},
            {"ITEMS      ", "PRICE      ", "RDB$1      ", " cost ", "1", "1"}}),
      KeyRows({{kNull, kNull, "ITEMS", "ID", "1", "PK_ITEMS"}})};
  const std::vector<TFieldInfo> fields = db_.GetFieldNames("Items");
  EXPECT_EQ(fake::State().sent,
            (std::vector<std::string>{
                "SQLColumns ITEMS",
                "SELECT\n"
                "  RDB$relation_fields.rdb$relation_name,\n"
                "  RDB$relation_fields.rdb$field_name,\n"
                "  RDB$relation_fields.RDB$FIELD_SOURCE,\n"
                "  RDB$relation_fields.RDB$DESCRIPTION,\n"
                "  case when RDB$FIELDS.RDB$COMPUTED_SOURCE is not null then 1 else 0 end "
                "READ_ONLY,\n"
                "  case when RDB$relation_fields.RDB$NULL_FLAG is null then 1 else 0 end NULLABLE\n"
                "FROM RDB$relation_fields left join RDB$FIELDS on\n"
                "  RDB$relation_fields.RDB$FIELD_SOURCE = RDB$FIELDS.RDB$FIELD_NAME",
                "SQLPrimaryKeys ITEMS"}));
  const struct {
    const char* name;
    const char* domain;
    bool readOnly, nullable, key;
  } expected[] = {{"ID", "D_KEY", false, false, true},
                  {"PRICE", "RDB$1", true, true, false},
                  {"NOTE", "", false, true, false}};  // not in the lookup
  ASSERT_EQ(fields.size(), 3u);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(fields[i].FieldName, expected[i].name);
    // DataTypeName comes from the trimmed RDB$FIELD_SOURCE cell, not from TYPE_NAME.
    EXPECT_EQ(fields[i].DataTypeName, expected[i].domain);
    EXPECT_FALSE(fields[i].AutoInc);
    EXPECT_EQ(fields[i].ReadOnly, expected[i].readOnly);
    EXPECT_EQ(fields[i].Nullable, expected[i].nullable);
    EXPECT_EQ(fields[i].PrimaryKey, expected[i].key);
    // Description stays empty even for PRICE, whose lookup row carries " cost ".
    EXPECT_EQ(fields[i].Description, "");
  }
  EXPECT_EQ(db_.GetPrimaryKeys("ITEMS"), (std::vector<std::string>{"ID"}));

  fake::State().sent.clear();
  // Every cell is padded; each one comes back trimmed, and here CONST_NAME_UQ and INDEX_NAME have
  // columns of their own and are filled, unlike on SQL Server.
  fake::State().results = {Text(
      {"RDB$RELATION_NAME", "RDB$CONSTRAINT_NAME", "RDB$CONSTRAINT_TYPE", "RDB$CONST_NAME_UQ",
       "RDB$UPDATE_RULE", "RDB$DELETE_RULE", "FK_TABLE", "RDB$INDEX_NAME", "FK_FIELD", "ONFIELD"},
      {{"ORDERS   ", "FK_1   ", "FOREIGN KEY ", "PK_ITEMS  ", "RESTRICT ", "CASCADE  ", "ITEMS    ",
        "FK_1     ", "ID    ", "ITEM_ID  "}})};
  const TRelationInfoArray& relations = db_.RelationList();
  ASSERT_EQ(fake::State().sent.size(), 1u);
  // Only the start and the end of the long Firebird query are checked.
  EXPECT_TRUE(fake::State().sent[0].starts_with("SELECT\n   SRCTABLE.RDB$RELATION_NAME,\n"));
  EXPECT_TRUE(fake::State().sent[0].ends_with(
      "where\n    SRCTABLE.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'\norder by "
      "SRCTABLE.RDB$RELATION_NAME, SRCTABLE.RDB$CONSTRAINT_NAME, FKFIELD.RDB$FIELD_POSITION, "
      "SRCFIELD.RDB$FIELD_POSITION"));
  ASSERT_EQ(relations.size(), 1u);
  const TRelationInfo& r = relations[0];
  EXPECT_EQ(std::vector<std::string>({r.RELATION_NAME, r.CONSTRAINT_NAME, r.CONSTRAINT_TYPE,
                                      r.CONST_NAME_UQ, r.UPDATE_RULE, r.DELETE_RULE, r.FK_TABLE,
                                      r.INDEX_NAME, r.FK_FIELD, r.ONFIELD}),
            (std::vector<std::string>{"ORDERS", "FK_1", "FOREIGN KEY", "PK_ITEMS", "RESTRICT",
                                      "CASCADE", "ITEMS", "FK_1", "ID", "ITEM_ID"}));
}

}  // namespace
}  // namespace imp
