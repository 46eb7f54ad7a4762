import QtQuick
import QtQuick.Controls.Basic

// A plain button: inherits font and colour, no border or background of its own; screens
// give it a look through `background` when they need one. Named by its label.
Button {
    id: control
    flat: true
    padding: 0
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textBase
    font.weight: Font.Medium
    focusPolicy: Qt.NoFocus // no focus outline anywhere

    contentItem: AppText {
        text: control.text
        textSize: control.font.pixelSize
        font.weight: control.font.weight
        color: Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    background: Item {}

    HoverHandler {
        enabled: control.enabled
        cursorShape: Qt.PointingHandCursor
    }

    Accessible.role: Accessible.Button
    Accessible.name: text.trim()
    Accessible.onPressAction: control.clicked()
}
