/*
 * Never answers Intermediate: a single character without a byte refuses the whole input, while
 * empty text passes.
 */
#include "vcl/CodePageValidator.h"

#include "vcl/CodePageText.h"

namespace vcl {

TCodePageValidator::TCodePageValidator(QObject* parent) : QValidator(parent) {}

QValidator::State TCodePageValidator::validate(QString& input, int& /*pos*/) const {
    return CodePageText::CanHold(input) ? Acceptable : Invalid;
}

} // namespace vcl
