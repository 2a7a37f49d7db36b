#pragma once
// TODBCEnvironment (one ODBC environment and its connections) and TODBCConnection (connect
// from keyword lines, transactions by autocommit switching, information and catalog lists,
// the statements and data sets that use it). Each has its own re-entrant lock.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dac/ODBCUtils.h"
#include "rtl/Component.h"

namespace imp {

class TODBCConnection;
class TODBCCustomDataSet;
class TODBCStatement;

enum TODBCDataSourceType : std::uint8_t { dsUser, dsSystem, dsFile, dsAny };
enum TDriverCompletion : std::uint8_t { dcNoPrompt, dcComplete, dcPrompt, dcComplete_Required };

class TODBCEnvironment : public TComponent {
 public:
  // Loads the driver manager (EDatabaseError when it is missing); starts inactive.
  explicit TODBCEnvironment(TComponent* owner = nullptr);
  ~TODBCEnvironment() override;

  bool Active() const { return handle_ != nullptr; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  void* Handle() const { return handle_; }
  int ConnectionCount() const;
  TODBCConnection* Connections(int index) const;
  void GetAttribute(std::int32_t attribute, void* value, std::int32_t bufferLength,
                    std::int32_t* stringLength) const;
  void SetAttribute(std::int32_t attribute, void* value, std::int32_t stringLength);
  void CloseConnections();
  // "name,description" comma texts; dsFile lists nothing.
  std::vector<std::string> GetDataSourceNames(TODBCDataSourceType type) const;
  std::vector<std::string> GetDriverNames() const;

 private:
  friend class TODBCConnection;
  void Join(TODBCConnection* connection);
  void Leave(TODBCConnection* connection);

  mutable std::recursive_mutex lock_;
  void* handle_ = nullptr;
  std::vector<TODBCConnection*> connections_;
};

// The environment named "Default", created and opened on first use; connections without
// an environment owner join it.
TODBCEnvironment& DefaultODBCEnvironment();

// What a connection tells the statements and data sets registered with it.
class TODBCConnectionClient {
 public:
  // The connection was opened (true) or is being closed (false).
  virtual void ConnectionChanged(bool connected) = 0;
  // The connection is being destroyed: drop the link.
  virtual void ConnectionDestroyed() = 0;
  // Data sets are counted, closed by CloseDataSets and keep KeepConnection from closing.
  virtual bool IsDataSetClient() const { return false; }
  virtual bool ClientActive() const { return false; }
  virtual void CloseClient() {}

 protected:
  ~TODBCConnectionClient() = default;
};

// Shows a login dialog: false when cancelled. Installed by the application.
using TLoginDialog =
    std::function<bool(const std::string& caption, std::string& user, std::string& password)>;
void SetLoginDialog(TLoginDialog dialog);

// Seconds a connect may wait for the server before it fails, unless changed per connection.
inline constexpr std::uint32_t kDefaultLoginTimeOut = 15;

class TODBCConnection : public TComponent {
 public:
  explicit TODBCConnection(TComponent* owner = nullptr);
  ~TODBCConnection() override;

  bool Connected() const { return handle_ != nullptr; }
  // Runs the Before/After events around DoConnect/DoDisconnect under the connection lock.
  void SetConnected(bool value);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  void* Handle() const { return handle_; }

  TODBCEnvironment* Environment() const { return environment_; }
  void SetEnvironment(TODBCEnvironment* environment);
  // Keyword lines; after a connect, the driver's completed string, one keyword a line.
  const std::vector<std::string>& Params() const { return params_; }
  void SetParams(std::vector<std::string> params);
  bool KeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool value);
  // Read from the open connection; the value set is used by the next connect (0 waits for
  // ever). Without a setting every connect waits kDefaultLoginTimeOut seconds at most.
  std::uint32_t LoginTimeOut();
  void SetLoginTimeOut(std::uint32_t value);

  TDriverCompletion DriverCompletion = dcNoPrompt;
  bool LoginPrompt = true;
  std::function<void(TODBCConnection&)> BeforeConnect, AfterConnect, BeforeDisconnect,
      AfterDisconnect;
  std::function<void(TODBCConnection&, const std::string& user, const std::string& password)>
      OnLogin;

  void GetInfo(std::uint16_t infoType, void* value, std::int16_t bufferLength,
               std::int16_t* stringLength);
  bool SQLDescribeParamSupported();
  void GetAttribute(std::int32_t attribute, void* value, std::int32_t bufferLength,
                    std::int32_t* stringLength);
  void SetAttribute(std::int32_t attribute, void* value, std::int32_t stringLength);
  std::string DriverLib();
  std::string DBMSName();
  std::string CatalogName();
  std::string SchemaName();
  char QuoteChar();

  bool InTransaction();
  void StartTransaction();
  void Commit();
  void Rollback();
  // ApplyUpdates of each data set, in order (defined with the data sets).
  void ApplyUpdates(const std::vector<TODBCCustomDataSet*>& dataSets);

  // "schema.name", or the bare name when the driver reports no schema.
  std::vector<std::string> GetStoredProcNames(std::string_view schema);
  std::vector<std::string> GetTableNames(TODBCTableType tableType, std::string_view schema);

  // Statements and data sets that use this connection; a statement owned by a data set
  // is not listed as a statement.
  void RegisterClient(TODBCConnectionClient* client);
  void UnRegisterClient(TODBCConnectionClient* client);
  int DataSetCount() const;
  TODBCConnectionClient* DataSets(int index) const;
  int StatementCount() const;
  TODBCStatement* Statements(int index) const;
  void CloseDataSets();

  std::recursive_mutex& ConnectionLock() const { return lock_; }

 protected:
  virtual void DoConnect();
  virtual void DoDisconnect();

 private:
  friend class TODBCEnvironment;
  void RequireOpen() const;
  void RequireClosed() const;
  std::string InfoText(std::uint16_t infoType);
  void SetAutoCommit(bool on);
  std::vector<std::string> CatalogList(bool procedures, std::string_view schema,
                                       const std::string& tableTypes);

  mutable std::recursive_mutex lock_;
  TODBCEnvironment* environment_ = nullptr;
  void* handle_ = nullptr;
  std::vector<TODBCConnectionClient*> clients_;
  std::vector<TODBCStatement*> statements_;
  std::vector<std::string> params_;
  bool keepConnection_ = true;
  std::uint32_t loginTimeOut_ = kDefaultLoginTimeOut;
};

}  // namespace imp
