#include "vcl/CheckBox.h"

#include "vcl/Application.h"

namespace vcl {

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::toggled, this, [this] {
        if (!OnClick)
            return;
        // A copy, so that a handler that replaces OnClick is safe.
        const std::function<void()> handler = OnClick;
        if (vcl::Application)
            vcl::Application->Dispatch(handler);
        else
            handler();
    });
}

} // namespace vcl
