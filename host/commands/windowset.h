#pragma once

#include <QPointer>
#include <QWindow>

namespace mirvo::host {

// The two windows, addressed by their fixed labels. A window that does not exist is null;
// commands that address it then do nothing and succeed.
struct WindowSet
{
    QPointer<QWindow> main; // label "main"
    QPointer<QWindow> overlay; // label "overlay"
};

} // namespace mirvo::host
