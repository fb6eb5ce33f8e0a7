#include "app/TzuLang.h"

#include "app/TzuLangManager.h"

namespace brindle {

TzuLang::~TzuLang() {
    if (manager_) manager_->Unregister(*this);
}

void TzuLang::SetLangManager(TzuLangManager* manager) {
    // Moving to another manager (or to none) leaves the old one's list, so
    // no manager keeps a language that no longer points back at it.
    if (manager_ && manager_ != manager) manager_->Unregister(*this);
    manager_ = manager;
    if (manager_) manager_->Register(*this);
}

}  // namespace brindle
