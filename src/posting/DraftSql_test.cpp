/*
 * Runs against a case account's database: checks GetPeriodOfDate for dates inside, outside and in
 * a removed period of the login year, and checks that FieldExists ignores case.
 */
#include "posting/DraftSql.h"

#include <gtest/gtest.h>

#include "platform/com/Locale.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "support/CaseAccount.h"

namespace corvane {
namespace {

TEST(DraftSqlTest, PeriodOfADateInTheLoginYear) {
  const std::string previous = gLocaleID;
  // Sets an English locale so the refusal's text can be compared, then restores the earlier locale
  // at the end.
  gLocaleID = "en-us";
  CaseAccount account;
  const auto login = account.logIn();
  db::Connection connection;
  connection.open(account.connectString());
  struct Case {
    DateTime date;
    int period;
  };
  // 2026-03-31 at 18:30 still maps to period 3, because only the day is compared.
  for (const Case& c : {Case{{2026, 1, 1}, 1}, Case{{2026, 3, 31, 18, 30, 0}, 3}, Case{{2026, 12, 31}, 12}})
    EXPECT_EQ(GetPeriodOfDate(*login, connection, c.date), c.period);
  // Marking period 4 removed leaves 2026-04-10 in no period; the other two dates fall outside the
  // login year.
  connection.execute("Update VqSystem..UA_Period Set bIsDelete = 1 Where iID = 4");
  for (const DateTime date : {DateTime{2025, 12, 31}, DateTime{2027, 1, 1}, DateTime{2026, 4, 10}}) {
    try {
      GetPeriodOfDate(*login, connection, date);
      // Reached only when no error was raised.
      ADD_FAILURE() << date.toString();
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), 9000);
      EXPECT_EQ(error.description(), "No accounting period holds the date.");
    }
  }
  gLocaleID = previous;
}

TEST(DraftSqlTest, FieldExistsInAnyCase) {
  CaseAccount account;
  db::Connection connection;
  connection.open(account.connectString());
  db::Recordset rs;
  // The condition 1 = 2 returns no rows but still supplies the columns.
  rs.openReadOnly("Select ccode, md From GL_accvouch Where 1 = 2", connection);
  EXPECT_TRUE(FieldExists(rs, "ccode"));
  EXPECT_TRUE(FieldExists(rs, "MD"));
  EXPECT_FALSE(FieldExists(rs, "mc"));
}

}  // namespace
}  // namespace corvane
