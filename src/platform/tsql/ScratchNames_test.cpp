#include "platform/tsql/ScratchNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::db {
namespace {

using Names = std::vector<std::string>;

TEST(ScratchNames, TakesTheNamesOfTempdbTablesThatHoldADigit) {
  const struct {
    const char* tsql;
    Names names;
  } cases[] = {
      {"update tempdb..vqtmpG12 set v = 1", {"vqtmpG12"}},
      {"CREATE TABLE tempdb..[vqtmpG12] (v int)", {"vqtmpG12"}},
      {"select t_1.v from TempDB.dbo.t_1 join tempdb.t_2 on t_1.v = t_2.v", {"t_1", "t_2"}},
      {"if exists (select * from tempdb..sysobjects where id = object_id(N'tempdb..vqtmp7')) drop table tempdb..vqtmp7",
       {"vqtmp7"}},
      // The key keeps these names.
      {"select * from tempdb..sysobjects", {}},                            // no digit: a name of tempdb's own
      {"select * from vqtmp7", {}},                                        // not written in tempdb
      {"select * from mytempdb..vqtmp7", {}},                              // another database
      {"select * from tempdb..[vqtmp 7]", {}},                             // not a plain name
      {"select * from tempdb..vqtmp7 join VQTMP7 x on 1 = 1", {}},         // also written in another case
      {"select * from tempdb..vqtmp7 join tempdb..vqtmp77 on 1 = 1", {}},  // also within a longer name
  };
  for (const auto& c : cases) {
    const ScratchText text = scratchTextOf(c.tsql);
    EXPECT_EQ(text.names, c.names) << c.tsql;
    EXPECT_EQ(text.key() == c.tsql, c.names.empty()) << c.tsql;
  }
}

TEST(ScratchNames, TellsASqliteTextThatNamesAScratchTable) {
  const struct {
    const char* sqlite;
    bool names;
  } cases[] = {
      {"INSERT INTO tempdb.vqtmpG12 (v) VALUES (1)", true},
      {"CREATE TABLE tempdb.\"vqtmpG12\" (v int)", true},
      {"SELECT sum(v) FROM TEMPDB.VQTMPG12", true},
      {"SELECT * FROM tempdb.ScratchTableBirth", false},                      // no digit: tempdb's own
      {"SELECT * FROM main.vqtmpG12", false},                                 // another database
      {"SELECT * FROM tempdb.\"vqtmp 12\"", false},                           // not a plain name
      {"SELECT 1 FROM tempdb.sqlite_master WHERE name = 'vqtmpG12'", false},  // a value, not a table
  };
  for (const auto& c : cases) EXPECT_EQ(namesScratchTable(c.sqlite), c.names) << c.sqlite;
}

TEST(ScratchNames, TextsThatDifferOnlyInTheirScratchNamesShareTheirKey) {
  const ScratchText first =
      scratchTextOf("insert into tempdb..vqtmpA1 select * from tempdb..vqtmpB1 where c = 'vqtmpA1'");
  const ScratchText second =
      scratchTextOf("insert into tempdb..vqtmpA2 select * from tempdb..vqtmpB2 where c = 'vqtmpA2'");
  EXPECT_EQ(first.key(), second.key());
  EXPECT_EQ(second.names, (Names{"vqtmpA2", "vqtmpB2"}));
  // The same names in other places, or another text around them, make another key.
  EXPECT_NE(first.key(),
            scratchTextOf("insert into tempdb..vqtmpA2 select * from tempdb..vqtmpB2 where c = 'vqtmpB2'").key());
  EXPECT_NE(first.key(),
            scratchTextOf("insert into tempdb..vqtmpA2 select * from tempdb..vqtmpB2 where c = 'x'").key());
}

Program programOf(std::vector<std::string> statements, std::vector<ProgramLiteral> literals = {}) {
  std::vector<ProgramStep> steps;
  for (std::string& sql : statements) {
    ProgramStep step;
    step.sql = std::move(sql);
    steps.push_back(std::move(step));
  }
  return Program(std::move(steps), {}, std::move(literals));
}

TEST(ScratchNames, RenamesAProgramWhereItsNamesStandWhole) {
  const Names from = {"vqtmpA1", "vqtmpB1"};
  const Names to = {"vqtmpA22", "vqtmpB22"};
  const std::optional<Program> program =
      renamed(programOf({"INSERT INTO tempdb.vqtmpA1 SELECT * FROM tempdb.\"vqtmpB1\"", "SELECT 'vqtmpA1'"}), from, to);
  ASSERT_TRUE(program.has_value());
  EXPECT_EQ(program->text(),
            programOf({"INSERT INTO tempdb.vqtmpA22 SELECT * FROM tempdb.\"vqtmpB22\"", "SELECT 'vqtmpA22'"}).text());
  // A name that came out in another case or within a longer name, or a program that binds
  // literals, is not renamed.
  EXPECT_FALSE(renamed(programOf({"DROP TABLE tempdb.vqtmpa1"}), from, to));
  EXPECT_FALSE(renamed(programOf({"CREATE INDEX vqtmpA1_key ON vqtmpA1 (v)"}), from, to));
  EXPECT_FALSE(renamed(programOf({"INSERT INTO tempdb.vqtmpA1 VALUES (?1)"}, {{"x", false}}), from, to));
}

// A program marked once takes the names of each next text as renaming it would give them.
TEST(ScratchNames, AMarkedProgramTakesOtherNamesAsRenamingGivesThem) {
  const Names from = {"vqtmpA1", "vqtmpB1"};
  const Program program = programOf({"INSERT INTO tempdb.vqtmpA1 SELECT * FROM tempdb.\"vqtmpB1\" AS vqtmpB1",
                                     "SELECT 'vqtmpA1' AS x FROM tempdb.vqtmpA1", "SELECT 1"});
  const std::optional<Program> withMarkers = marked(program, from);
  ASSERT_TRUE(withMarkers.has_value());
  EXPECT_EQ(withMarkers->text().find("vqtmp"), std::string::npos) << withMarkers->text();
  for (const Names& to : {Names{"vqtmpA22", "vqtmpB22"}, Names{"vqtmpB1", "vqtmpA1"}, from}) {
    const std::optional<Program> named = unmarked(*withMarkers, to);
    ASSERT_TRUE(named.has_value()) << to.front();
    EXPECT_EQ(*named, *renamed(program, from, to)) << to.front();
  }
  // Each refuses what renaming refuses; a marker without a name is refused too.
  EXPECT_FALSE(marked(programOf({"DROP TABLE tempdb.vqtmpa1"}), from));
  EXPECT_FALSE(unmarked(*withMarkers, Names{"vqtmpA22"}));
  const std::string openMarker = std::string("SELECT 1 FROM tempdb.") + '\x03' + 'a';
  EXPECT_FALSE(unmarked(programOf({openMarker}), from)) << "a marker left open";
}

// A marker names its index in letters, so that a marked text holds no digit its text does not:
// past the 26th name they take two.
TEST(ScratchNames, MarkersOfManyNamesTakeTheirNamesBack) {
  Names names;
  std::string select = "SELECT v FROM t";
  for (int index = 0; index < 30; ++index) {
    names.push_back("vqtmpMany" + std::to_string(index) + "x");
    select += " UNION ALL SELECT v FROM tempdb." + names.back();
  }
  const std::optional<Program> withMarkers = marked(programOf({select}), names);
  ASSERT_TRUE(withMarkers.has_value());
  EXPECT_EQ(withMarkers->text().find_first_of("0123456789"), std::string::npos) << withMarkers->text();
  EXPECT_EQ(unmarked(*withMarkers, names), programOf({select}));
}

}  // namespace
}  // namespace corvane::db
