#pragma once

#include "vcl/OpenDialog.h"

namespace vcl {

// The standard dialog that asks where to save a file; it asks again before it replaces one.
class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

    // Given to a name typed without one.
    void SetDefaultExt(const QString& suffix) { defaultExt_ = suffix; }

    bool Execute() override;

private:
    QString defaultExt_;
};

} // namespace vcl
