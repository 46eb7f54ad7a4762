import QtQuick
import Mirvo.Shared

// One answer of a multiple-choice question. States: "open" before the answer, then
// "correct", "wrong" (the chosen wrong one) or "muted".
AppButton {
    id: choice
    property string look: "open"
    property bool centred: false
    property real frame: 1.5
    property int corner: Theme.radiusSm
    // The key that picks this choice, shown small at the start; not part of its name.
    property string keyHint: ""

    readonly property color toneColor: look === "correct" ? Theme.accentSuccess
                                     : look === "wrong" ? Theme.accentDanger : Theme.textPrimary
    enabled: look === "open"
    topPadding: 14
    bottomPadding: 14
    leftPadding: 20
    rightPadding: 20
    font.weight: Font.Medium

    contentItem: Item {
        implicitHeight: label.implicitHeight
        Rectangle {
            id: keyBox
            visible: choice.keyHint !== ""
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: keyText.implicitWidth + 12
            height: keyText.implicitHeight + 4
            radius: Theme.radiusSm
            color: "transparent"
            border.color: Theme.border
            Accessible.ignored: true
            AppText {
                id: keyText
                anchors.centerIn: parent
                text: choice.keyHint
                textSize: Theme.textXs
                font.family: Theme.fontMono
                color: Theme.textMuted
                Accessible.ignored: true
            }
        }
        AppText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            x: keyBox.visible ? keyBox.width + 10 : 0
            width: parent.width - x - (mark.visible ? mark.width + 8 : 0)
            horizontalAlignment: choice.centred ? Text.AlignHCenter : Text.AlignLeft
            wrapMode: Text.Wrap
            text: choice.text
            textSize: choice.font.pixelSize
            font.weight: choice.font.weight
            color: choice.look === "muted" ? Theme.textMuted : choice.toneColor
            Accessible.ignored: true
        }
        Icon {
            id: mark
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !choice.centred && (choice.look === "correct" || choice.look === "wrong")
            name: choice.look === "correct" ? "check" : "x"
            size: 18
            color: choice.toneColor
        }
    }
    background: Rectangle {
        radius: choice.corner
        color: choice.look === "correct" || choice.look === "wrong" ? Theme.tint(choice.toneColor, 0.1)
                                                                       : Theme.bgTertiary
        border.width: choice.frame
        border.color: choice.look === "correct" || choice.look === "wrong" ? choice.toneColor
                    : choice.look === "open" && choice.hovered ? Theme.accent : Theme.border
        Behavior on border.color { ColorAnimation { duration: Theme.transitionMs } }
    }
}
