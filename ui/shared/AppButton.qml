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
    focusPolicy: Qt.TabFocus // reached by Tab, never by a click
    // A button that hides or turns off hands the focus back to its scope, where the
    // screen's keys are handled.
    onVisibleChanged: if (!visible && activeFocus) focus = false
    onEnabledChanged: if (!enabled && activeFocus) focus = false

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

    // The focus ring: only when the focus came from the keyboard.
    Rectangle {
        objectName: "focus-ring"
        anchors.fill: parent
        anchors.margins: -3
        visible: control.visualFocus
        color: "transparent"
        radius: Theme.radiusMd
        border.width: 2
        border.color: Theme.accent
    }

    HoverHandler {
        enabled: control.enabled
        cursorShape: Qt.PointingHandCursor
    }

    Accessible.role: Accessible.Button
    Accessible.name: text.trim()
    Accessible.onPressAction: control.clicked()
}
