// The PostgreSQL connection, through libpq. The URL goes to libpq as it is (it reads
// postgresql:// URLs, PGPASSWORD and ~/.pgpass); no message of ours repeats it.
#include <libpq-fe.h>

#include <cstring>

#include "board/sql_connection.h"

namespace tl::board {

namespace {

// libpq prints notices to stderr unless it is given a processor; this one discards them.
void dropNotice(void*, const char*) {}

// Owns one libpq connection. open() closes a failed connection and sets conn_ to null before it
// throws, so neither the destructor nor reconnect() finishes one twice.
class PostgresConnection : public SqlConnection {
 public:
  explicit PostgresConnection(const std::string& url) : url_(url) { open(); }
  ~PostgresConnection() override {
    if (conn_) PQfinish(conn_);
  }

  SqlDialect dialect() const override { return SqlDialect::Postgres; }

  // Parameters and results travel as text: the number 42 is sent as "42", and a column comes back
  // as a string whatever its SQL type.
  std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
    std::vector<std::string> text;
    text.reserve(params.size());
    for (const SqlValue& p : params)
      text.push_back(std::holds_alternative<int64_t>(p) ? std::to_string(std::get<int64_t>(p))
                                                        : std::get<std::string>(p));
    // These pointers lead into text, which must therefore be complete before this loop and live
    // until the call returns.
    std::vector<const char*> values;
    for (const std::string& t : text) values.push_back(t.c_str());
    // Without a type array the server infers the parameter types, and text parameters need no
    // lengths; the final 0 asks for results as text.
    PGresult* res = PQexecParams(conn_, sql.c_str(), int(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    // Frees the result on every way out, including the throws below; PQclear accepts null.
    struct Clear {
      PGresult* r;
      ~Clear() { PQclear(r); }
    } clear{res};
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      // Null when the error did not come from the server, as with a lost connection; that case
      // ends in the plain StoreError.
      const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
      std::string why = std::string("PostgreSQL: ") + PQerrorMessage(conn_);
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      // Lost serialisation, deadlock, and a unique row another transaction committed meanwhile.
      if (state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0 ||
                    std::strcmp(state, "23505") == 0))
        throw RetryableStoreError(why);
      throw StoreError(why);
    }
    std::vector<SqlRow> rows;
    const int n = PQntuples(res), columns = PQnfields(res);
    rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
      SqlRow row;
      for (int c = 0; c < columns; ++c) {
        // PQgetvalue gives an empty string for NULL too, so only this test tells the two apart.
        if (PQgetisnull(res, r, c))
          row.emplace_back();
        else
          row.emplace_back(std::string(PQgetvalue(res, r, c), size_t(PQgetlength(res, r, c))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void beginWrite() override { query("BEGIN", {}); }
  // PQstatus reports the state libpq last saw and sends nothing to the server, so a broken
  // connection shows up here only after a query has failed on it.
  bool healthy() override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
  void reconnect() override {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    open();
  }

 private:
  void open() {
    conn_ = PQconnectdb(url_.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      // The message belongs to the connection, so it was copied first. When the constructor is the
      // caller, the throw means no destructor will run, and the connection has to be closed here.
      if (conn_) PQfinish(conn_);
      conn_ = nullptr;
      throw StoreError("cannot connect to PostgreSQL: " + why);
    }
    PQsetNoticeProcessor(conn_, dropNotice, nullptr);
  }

  std::string url_;
  PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

}  // namespace tl::board
