import QtQuick

// An on/off switch: a 44 × 24 track, green with a soft glow when on, and a white knob
// that moves with a slight overshoot. Pressing it asks for the other state through
// `toggled`; `checked` follows the stored value.
Rectangle {
    id: control
    property bool checked: false
    signal toggled

    implicitWidth: 44
    implicitHeight: 24
    radius: height / 2
    color: checked ? Theme.accentSuccess : Theme.bgActive
    Behavior on color { ColorAnimation { duration: 250 } }

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: control.toggled()
    Accessible.onToggleAction: control.toggled()

    // The glow.
    Rectangle {
        anchors.centerIn: parent
        width: parent.width + 8
        height: parent.height + 8
        radius: height / 2
        z: -1
        color: "transparent"
        border.width: 4
        border.color: Theme.tint(Theme.accentSuccess, 0.15)
        visible: control.checked
    }

    Rectangle {
        width: 18
        height: 18
        radius: 9
        y: 3
        x: control.checked ? 23 : 3
        color: Theme.knob
        Behavior on x {
            NumberAnimation {
                duration: 250
                easing.type: Easing.OutBack
                easing.overshoot: 1.56
            }
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: control.toggled() }
}
