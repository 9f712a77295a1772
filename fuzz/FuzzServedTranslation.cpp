// Fuzzing target for the translator as a connection calls it: the input is one or more T-SQL texts
// (lines that read GO part them), run in order on the demo account's databases (the account's
// schema and the demo company's rows) in a transaction rolled back after, in rounds. Each round
// runs them through the process's translator with the connection's memo and its kept statements,
// as a request does, and then translated afresh, each time from the same data; the two must answer
// the same rows (in any order), the same records affected and the same kinds of error. The seeds
// are texts the request cases run (tests/cases), up to four a seed in the order a request ran them.
// The rounds give each text again as it is, then with other values of the same kinds and its
// scratch tables under other names, so that every road of the translator (its kept programs, the
// renamed ones, the readers and templates of shapes) serves it, and a table a text makes stands
// only within its round, undone with the transaction. The build keeps the translator's own checks
// of its roads, which raise std::logic_error: a finding, as a crash, a hang or a leak is.

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzDemoAccount.h"
#include "OtherValues.h"
#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/AccountFiles.h"
#include "platform/tsql/LiteralTemplate.h"
#include "platform/tsql/ScratchNames.h"
#include "platform/tsql/SqlFunctions.h"
#include "platform/tsql/StatementCache.h"
#include "platform/tsql/TsqlParser.h"
#include "platform/tsql/TsqlTranslator.h"
#include "support/TsqlTestDatabase.h"

namespace {

using corvane::db::CatalogMemo;
using corvane::db::TsqlTestDatabase;

// The demo account's three databases (the account's schema and the demo company's rows), copied
// into memory as main, `vqsystem` and `tempdb` of one handle with the T-SQL functions registered,
// so that a round costs no file's journal; its translations keep their memo and statements as a
// connection's do.
class DemoDatabases {
 public:
  DemoDatabases() {
    sqlite3_open(":memory:", &db_);
    corvane::db::registerTsqlFunctions(db_);
    exec("ATTACH ':memory:' AS vqsystem; ATTACH ':memory:' AS tempdb;");
    const corvane::db::AccountFiles files{account_.folder()};
    copy(files.company(), "main");
    copy(files.system(), corvane::db::kSystemSchema);
    copy(files.tempdb(), corvane::db::kTempSchema);
  }
  ~DemoDatabases() {
    statements_.clear();  // finalized before the handle closes
    sqlite3_close(db_);
  }
  DemoDatabases(const DemoDatabases&) = delete;
  DemoDatabases& operator=(const DemoDatabases&) = delete;

  sqlite3* db() const { return db_; }
  CatalogMemo& memo() const { return memo_; }
  corvane::db::StatementCache& statements() const { return statements_; }

  void exec(const std::string& sql) const {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }

  // The rows of SQLite's own `sql`, untranslated, as one line of text.
  std::string plainRows(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    std::string rows;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) TsqlTestDatabase::appendRow(rows, statement);
    }
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  void copy(const std::filesystem::path& file, const char* schema) {
    sqlite3* from = nullptr;
    sqlite3_open_v2(file.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(db_, schema, from, "main");
    const bool copied = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
    sqlite3_close(from);
    if (!copied) throw std::runtime_error("cannot copy " + file.string() + " into memory");
  }

  corvane::fuzz::FuzzDemoAccount account_;
  sqlite3* db_ = nullptr;
  mutable CatalogMemo memo_;
  mutable corvane::db::StatementCache statements_;
};

constexpr std::size_t kMostTexts = 4;
// The rounds: the texts as they are, twice, then with other values and scratch names.
constexpr std::size_t kRounds = 5;
constexpr std::size_t kRoundsAsWritten = 2;

// Statements are stopped after this many SQLite virtual machine steps (counted in thousands), so
// that a cross join of every table cannot stall the run; a round where one was stopped is not
// compared, as the two ways may have stopped at different rows.
constexpr int kStepThousands = 2000;
int steps = 0;
int stopLongStatements(void*) { return ++steps > kStepThousands; }

// What one text answered: its rows, sorted (plans may differ in order), the records affected,
// or the number of the error it raised.
struct Answer {
  std::vector<std::string> rows;
  long affected = 0;
  std::optional<std::int32_t> error;
  bool operator==(const Answer&) const = default;
};

std::string describe(const Answer& answer) {
  std::string text = answer.error ? "error " + std::to_string(*answer.error) : std::to_string(answer.affected);
  for (const std::string& row : answer.rows) text += "\n  " + row;
  return text;
}

// Texts whose rows differ from run to run.
bool drawsValues(std::string_view tsql) {
  const std::string lowered = corvane::toLowerAscii(tsql);
  for (const char* word : {"newid", "rand", "getdate", "getutcdate", "sysdatetime", "current_timestamp"}) {
    if (lowered.find(word) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> textsOf(std::string_view input) {
  std::vector<std::string> texts(1);
  std::size_t from = 0;
  while (from <= input.size() && texts.size() <= kMostTexts) {
    const std::size_t end = std::min(input.find('\n', from), input.size());
    const std::string_view line = input.substr(from, end - from);
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    if (first != std::string_view::npos && corvane::equalsIgnoringCase(line.substr(first, last + 1 - first), "go")) {
      texts.emplace_back();
    } else {
      texts.back().append(line).append(1, '\n');
    }
    from = end + 1;
  }
  if (texts.size() > kMostTexts) texts.resize(kMostTexts);
  return texts;
}

// `text` with each whole name of `from` (as written) replaced by the name of `to` in its place.
std::string renamed(std::string text, const std::vector<std::string>& from, const std::vector<std::string>& to) {
  const auto namePart = [](char c) { return corvane::isAsciiLetter(c) || corvane::isAsciiDigit(c) || c == '_'; };
  for (std::size_t index = 0; index < from.size(); ++index) {
    const std::string& name = from[index];
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      if ((at > 0 && namePart(text[at - 1])) || (end < text.size() && namePart(text[end]))) continue;
      text.replace(at, name.size(), to[index]);
      at += to[index].size() - 1;
    }
  }
  return text;
}

// The texts of round `round`, with the scratch tables they name as `tempdb` holds them made again
// under their names of the round (the same columns and rows).
std::vector<std::string> roundTexts(const DemoDatabases& database, const std::vector<std::string>& texts,
                                    std::size_t round) {
  if (round < kRoundsAsWritten) return texts;
  std::vector<std::string> result;
  for (const std::string& text : texts) {
    std::string other = text;
    if (const std::optional<corvane::db::LiteralShape> shape = corvane::db::shapeOf(text)) {
      std::vector<corvane::db::ProgramLiteral> values;
      other = corvane::fuzz::otherValues(*shape, round - kRoundsAsWritten, values);
      const std::optional<corvane::db::LiteralShape> otherShape = corvane::db::shapeOf(other);
      if (!otherShape || otherShape->key != shape->key) other = text;  // another shape: its own values
    }
    const std::vector<std::string> names = corvane::db::scratchTextOf(other).names;
    std::vector<std::string> roundNames;
    for (const std::string& name : names) roundNames.push_back(name + "r" + std::to_string(round));
    for (std::size_t index = 0; index < names.size(); ++index) {
      const std::string made = database.plainRows(
          "SELECT sql FROM tempdb.sqlite_master WHERE type = 'table' AND name = '" + names[index] + "'");
      if (made.empty() ||
          !database.plainRows("SELECT 1 FROM tempdb.sqlite_master WHERE name = '" + roundNames[index] + "'").empty()) {
        continue;
      }
      database.memo().schemaChanging(database.db());
      database.exec("CREATE TABLE tempdb." + roundNames[index] + made.substr(made.find('(')));
      database.exec("INSERT INTO tempdb." + roundNames[index] + " SELECT * FROM tempdb." + names[index]);
    }
    result.push_back(renamed(other, names, roundNames));
  }
  return result;
}

// Runs the texts of the round in a transaction rolled back after, each through `translate`, with
// the statements kept in `statements` (when given).
template <typename Translate>
std::vector<Answer> runRound(const DemoDatabases& database, const std::vector<std::string>& texts, std::size_t round,
                             corvane::db::StatementCache* statements, const Translate& translate) {
  sqlite3* db = database.db();
  CatalogMemo& memo = database.memo();
  memo.requestBegun();
  memo.transactionBegun();
  database.exec("BEGIN");
  std::vector<Answer> answers;
  for (const std::string& text : roundTexts(database, texts, round)) {
    Answer answer;
    try {
      const auto keepRows = [&](sqlite3_stmt* statement, const corvane::db::ProgramStep&) {
        std::string row;
        while (sqlite3_step(statement) == SQLITE_ROW) {
          row.clear();
          TsqlTestDatabase::appendRow(row, statement);
          answer.rows.push_back(row);
        }
      };
      answer.affected = translate(text)->run(db, keepRows, statements);
    } catch (const corvane::RuntimeError& e) {
      answer.error = e.number();
    }
    if (drawsValues(text)) answer.rows.clear();
    std::sort(answer.rows.begin(), answer.rows.end());
    answers.push_back(std::move(answer));
  }
  memo.transactionEnded(db, false);
  // A statement stopped inside the transaction may have rolled it back already.
  if (!sqlite3_get_autocommit(db)) database.exec("ROLLBACK");
  memo.requestEnded();
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DemoDatabases database;
  corvane::db::StatementCache& statements = database.statements();
  sqlite3_progress_handler(database.db(), 1000, stopLongStatements, nullptr);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The server's texts never hold a NUL (their values come from XML, which cannot carry one), and
  // SQLite reads a text only up to one, so a text that holds one is no text a connection runs.
  if (input.find('\0') != std::string_view::npos) return 0;
  const std::vector<std::string> texts = textsOf(input);
  for (std::size_t round = 0; round < kRounds; ++round) {
    steps = 0;
    const std::vector<Answer> served = runRound(database, texts, round, &statements, [&](const std::string& text) {
      return corvane::db::TsqlTranslator::shared().translate(database.db(), text, &statements, database.memo());
    });
    const bool servedStopped = steps > kStepThousands;
    steps = 0;
    const std::vector<Answer> fresh = runRound(database, texts, round, nullptr, [&](const std::string& text) {
      return std::make_shared<const corvane::db::Program>(corvane::db::translateTsql(database.db(), text));
    });
    if (servedStopped || steps > kStepThousands) continue;
    for (std::size_t at = 0; at < served.size(); ++at) {
      if (served[at] == fresh[at]) continue;
      std::fprintf(stderr, "round %zu, text %zu served:\n%s\nafresh:\n%s\n", round, at, describe(served[at]).c_str(),
                   describe(fresh[at]).c_str());
      std::abort();
    }
  }
  return 0;
}
