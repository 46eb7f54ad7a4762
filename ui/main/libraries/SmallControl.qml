import QtQuick
import Mirvo.Shared

// The small framed controls of a library card: "View", and the trash can of custom cards.
// Their presses never reach the card.
AppButton {
    id: control
    property string iconName
    property bool danger: false

    topPadding: 5
    bottomPadding: 5
    leftPadding: iconName === "" ? 10 : 7
    rightPadding: iconName === "" ? 10 : 7
    readonly property color tint: hovered ? (danger ? Theme.accentDanger : Theme.textPrimary) : Theme.textMuted

    contentItem: Item {
        implicitWidth: control.iconName === "" ? label.implicitWidth : 12
        implicitHeight: control.iconName === "" ? label.implicitHeight : 12
        AppText {
            id: label
            visible: control.iconName === ""
            anchors.centerIn: parent
            text: control.text
            textSize: 11
            font.weight: Font.DemiBold
            color: control.tint
            Accessible.ignored: true
        }
        Icon {
            visible: control.iconName !== ""
            anchors.centerIn: parent
            name: control.iconName
            size: 12
            color: control.tint
        }
    }
    background: Rectangle {
        radius: 8
        color: control.hovered && !control.danger ? Theme.washHigh : Theme.washLow
        border.color: control.hovered && control.danger ? Theme.tint(Theme.accentDanger, 0.3)
                                                          : Theme.border
        Behavior on color { ColorAnimation { duration: 200 } }
    }
}
