/*
 * Runs the shared dialog in save mode with the stored suffix.
 */
#include "vcl/SaveDialog.h"

namespace vcl {

bool TSaveDialog::Execute() {
    return Run(true, defaultExt_);
}

} // namespace vcl
