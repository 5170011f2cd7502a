#pragma once

#include <QKeySequence>

namespace vcl {

// A key as a form's shortcuts compare it: with the Shift, Ctrl and Alt keys held, and a letter
// of the Russian layout taken as the key it lies on. With that layout on, some systems name a
// letter key by its Cyrillic letter (Ctrl+F arrives as Ctrl+А), though it is the same key.
QKeySequence ShortCut(int key, Qt::KeyboardModifiers held);

} // namespace vcl
