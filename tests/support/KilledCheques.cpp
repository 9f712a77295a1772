/*
 * Swaps the embedded host's book factory for one whose books can end the process. Each book wraps
 * a fresh embedded book, and only the book made for the chosen cheque exits, either in ZPControl
 * before forwarding or right after StartZPDJ returns.
 */
#include "support/KilledCheques.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace corvane {

namespace {

class KillingBook final : public ChequeBook {
 public:
  KillingBook(KillPoint point, bool dies) : point_(point), dies_(dies) {}
  void setZzLogin(LoginContext& login) override { book_->setZzLogin(login); }
  void setZzSys(ChequeCommon& common) override { book_->setZzSys(common); }
  bool ZPControl(std::string& chequeElement) override {
    if (dies_ && point_ == KillPoint::BeforeTheBook) std::_Exit(0);
    return book_->ZPControl(chequeElement);
  }
  int zpcheck() const override { return book_->zpcheck(); }
  std::string zpmsg() const override { return book_->zpmsg(); }
  void StartZPDJ(bool option1, bool option2) override {
    book_->StartZPDJ(option1, option2);
    if (dies_ && point_ == KillPoint::AfterTheBookStarts) std::_Exit(0);
  }
  void UpdateZPDJ() override { book_->UpdateZPDJ(); }

 private:
  std::unique_ptr<ChequeBook> book_ = embeddedChequeComponents().book();
  KillPoint point_;
  bool dies_;
};

}  // namespace

ChequeComponents killingChequeComponents(KillPoint point, int cheque) {
  ChequeComponents components = embeddedChequeComponents();
  // One book is made for each cheque handed over.
  components.book = [point, cheque, handed = std::make_shared<int>(0)] {
    // handed is shared, so copies of the factory share one counter. With cheque 2, the first book
    // gets 1 and lives and the second gets 2 and dies; a cheque of 0 or less never matches.
    return std::make_unique<KillingBook>(point, ++*handed == cheque);
  };
  return components;
}

}  // namespace corvane
