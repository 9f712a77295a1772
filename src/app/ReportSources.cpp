/*
 * Builds a new report data source from a ProgID by scanning a fixed table in order. Each entry
 * pairs a ProgID with a factory function, the first entry that matches without regard to case
 * wins, and a ProgID with no match raises.
 */
#include "app/ReportSources.h"

#include <string>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "reports/CReportJKTJ.h"
#include "reports/CReportSZTJ.h"

namespace corvane {

namespace {

// Each instance is a plain function, so its address can fill the constexpr table.
template <class T>
std::unique_ptr<ReportDataSource> make() {
  return std::make_unique<T>();
}

struct SourceEntry {
  std::string_view progId;
  std::unique_ptr<ReportDataSource> (*create)();
};

// One line per data source.
constexpr SourceEntry kSources[] = {
    {"Corvane.CReportJKTJ", make<CReportJKTJ>},
    {"Corvane.CReportSZTJ", make<CReportSZTJ>},
};

}  // namespace

std::unique_ptr<ReportDataSource> createReportDataSource(std::string_view progId) {
  for (const SourceEntry& entry : kSources) {
    if (equalsIgnoringCase(entry.progId, progId)) return entry.create();
  }
  throw RuntimeError(errnum::kClassNotRegistered, "Class not registered: " + std::string(progId));
}

}  // namespace corvane
