/*
 * Keeps the one installed dialog in a function-local static, empty until set; setting it swaps in
 * the new dialog and returns the old one.
 */
#include "development/fillparameters.h"

#include <utility>

namespace development {

namespace {

FillParametersDialog &installed()
{
    static FillParametersDialog dialog;
    return dialog;
}

} // namespace

FillParametersDialog setFillParametersDialog(FillParametersDialog dialog)
{
    return std::exchange(installed(), std::move(dialog));
}

const FillParametersDialog &fillParametersDialog()
{
    return installed();
}

} // namespace development
