/*
 * Checks the error replies by their full text, or by the id and text read back from the reply
 * document. The first test runs each database-layer wording under a locale set through gLocaleID.
 * The table test crosses MemberAnswers settings (describe, namedAs, describesEveryError, a
 * fallback id) with work that succeeds, fails quietly or raises, and the last test checks work
 * that answers nothing.
 */
#include "request/ErrorReply.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

#include "platform/com/Locale.h"
#include "platform/com/RuntimeError.h"
#include "platform/tsql/ErrorTexts.h"
#include "platform/xml/XmlDocument.h"
#include "support/ScopedLocale.h"

namespace corvane {
namespace {

// The failures the database layer words itself reach the user in the request's language; any
// other description is shown as it is, escaped.
TEST(ErrorReply, ShowsTheDatabaseLayersOwnFailuresInTheRequestsLanguage) {
  struct Case {
    std::string_view description;
    const char* locale;
    const char* text;
  };
  // Each catalogue text is checked in one language, except the timeout, which is checked in both;
  // the final description is not in the table, so its apostrophes and angle bracket come back
  // escaped.
  const Case cases[] = {
      {db::kTimeoutText, "zh-CN",
       "数据库忙或查询超时：数据正被其他用户占用，或查询超过了时间限制，已停止。请稍后重试，或缩小查询范围。"},
      {db::kTimeoutText, "en-us",
       "The database is busy or the query timed out: another user holds the data, or the query ran past its time limit "
       "and was stopped. Try again later, or narrow the query."},
      {db::kReadOnlyText, "zh-CN", "账套数据库为只读，不能保存数据。"},
      {db::kDiskFullText, "en-us", "The account database or its disk is full. Data cannot be saved."},
      {db::kPermissionText, "zh-CN", "查询不能读取受保护的数据，如用户口令。"},
      {db::kCannotOpenText, "zh-CN", "不能打开账套数据库：其文件夹不存在、为只读或无权访问。"},
      {db::kTooDeepText, "en-us", "The statement is nested too deeply. Simplify it and try again."},
      {"Invalid column name 'x<y'.", "zh-CN", "Invalid column name &apos;x&lt;y&apos;."},
  };
  for (const Case& c : cases) {
    // The locale is set directly on the global and cleared after the loop, so later tests start
    // without one.
    gLocaleID = c.locale;
    EXPECT_EQ("<?xml version='1.0' encoding='utf-8'?><error><id>Corvane:C:p:1</id><text>" + std::string(c.text) +
                  "</text></error>",
              ErrorReply("C", "p", 1, c.description))
        << c.description << " " << c.locale;
  }
  gLocaleID.clear();
}

// Number 7 is described as empty, which makes the fallback message show when one is given.
std::string describedAsRefused(const RuntimeError& error) {
  return error.number() == 7 ? std::string() : "refused: " + error.description();
}

// Also names a source for kDbUnspecified, so a wrapped exception of another kind can be renamed
// too.
std::optional<ErrorSource> sevenNamedElsewhere(std::int32_t number) {
  return number == 7 || number == errnum::kDbUnspecified ? std::optional<ErrorSource>({"CZ", "elsewhere"})
                                                         : std::nullopt;
}

// A member's work answers its result; a failure becomes the error reply of the member's class
// and procedure (or of the source the class names some errors by), its text as the class describes
// errors, or the fallback message's text where that text is empty.
TEST(MemberAnswers, AnswerTheResultOrTheClassErrorReply) {
  const ScopedLocale english("en-us");
  struct Case {
    const char* what;
    MemberAnswers members;
    const char* fallbackId;  // none when null
    std::function<bool()> work;
    bool result;
    const char* id;    // of the error reply; none when null
    const char* text;  // of the error reply
  };
  const auto raising = [](std::int32_t number, const char* description) {
    return [number, description]() -> bool { throw RuntimeError(number, description); };
  };
  // Work that returns false without raising leaves no error element. An error with an empty
  // description and no fallback gives an empty text, and every exception of another kind carries
  // -2147467259 in its id. The last three cases show that describe and namedAs reach such an
  // exception only with describesEveryError: without it, CY's rule and the renaming are both
  // skipped.
  const Case cases[] = {
      {"success", {.className = "CX"}, nullptr, [] { return true; }, true, nullptr, ""},
      {"failure without error", {.className = "CX"}, nullptr, [] { return false; }, false, nullptr, ""},
      {"error", {.className = "CX"}, nullptr, raising(5, "bad <x>"), false, "Corvane:CX:proc:5", "bad <x>"},
      {"error without description", {.className = "CX"}, nullptr, raising(5, ""), false, "Corvane:CX:proc:5", ""},
      {"error of another kind",
       {.className = "CX"},
       nullptr,
       []() -> bool { throw std::runtime_error("disk gone"); },
       false,
       "Corvane:CX:proc:-2147467259",
       "disk gone"},
      {"described",
       {.className = "CY", .describe = describedAsRefused},
       nullptr,
       raising(5, "bad"),
       false,
       "Corvane:CY:proc:5",
       "refused: bad"},
      {"fallback",
       {.className = "CX"},
       "Z7.Corvane.0002",
       raising(9, ""),
       false,
       "Corvane:CX:proc:9",
       "The operation failed."},
      {"fallback unused", {.className = "CX"}, "Z7.Corvane.0002", raising(9, "bad"), false, "Corvane:CX:proc:9", "bad"},
      {"fallback after describing",
       {.className = "CY", .describe = describedAsRefused},
       "Z7.Corvane.0002",
       raising(7, "bad"),
       false,
       "Corvane:CY:proc:7",
       "The operation failed."},
      {"named elsewhere",
       {.className = "CX", .namedAs = sevenNamedElsewhere},
       nullptr,
       raising(7, "busy"),
       false,
       "Corvane:CZ:elsewhere:7",
       "busy"},
      {"not named elsewhere",
       {.className = "CX", .namedAs = sevenNamedElsewhere},
       nullptr,
       raising(5, "bad"),
       false,
       "Corvane:CX:proc:5",
       "bad"},
      {"error of another kind described",
       {.className = "CY", .describe = describedAsRefused, .describesEveryError = true},
       nullptr,
       []() -> bool { throw std::runtime_error("disk gone"); },
       false,
       "Corvane:CY:proc:-2147467259",
       "refused: disk gone"},
      {"error of another kind not described",
       {.className = "CY", .describe = describedAsRefused, .namedAs = sevenNamedElsewhere},
       nullptr,
       []() -> bool { throw std::runtime_error("disk gone"); },
       false,
       "Corvane:CY:proc:-2147467259",
       "disk gone"},
      {"error of another kind named elsewhere",
       {.className = "CX", .namedAs = sevenNamedElsewhere, .describesEveryError = true},
       nullptr,
       []() -> bool { throw std::runtime_error("disk gone"); },
       false,
       "Corvane:CZ:elsewhere:-2147467259",
       "disk gone"},
  };
  // Each case runs on a fresh document, so any error element comes from that case alone.
  for (const Case& c : cases) {
    XmlDocument reply;
    // Without a fallback id the class's own describe rule is used; with one, describedOr wraps
    // that rule.
    const bool result = c.fallbackId == nullptr ? c.members.answer(reply, "proc", c.work)
                                                : c.members.answer(reply, "proc", c.fallbackId, c.work);
    EXPECT_EQ(result, c.result) << c.what;
    // A case with no id must leave no error element at all, whatever its result.
    if (c.id == nullptr) {
      EXPECT_FALSE(reply.selectSingleNode("error")) << c.what;
      continue;
    }
    EXPECT_EQ(reply.selectSingleNode("error/id").text(), c.id) << c.what;
    EXPECT_EQ(reply.selectSingleNode("error/text").text(), c.text) << c.what;
  }
}

TEST(MemberAnswers, WorkThatAnswersNothingSucceedsWhenItReturns) {
  XmlDocument reply;
  bool ran = false;
  // A lambda that returns void is wrapped by result() so that it answers true once it returns.
  EXPECT_TRUE(MemberAnswers{.className = "CX"}.answer(reply, "proc", [&] { ran = true; }));
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace corvane
