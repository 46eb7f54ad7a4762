import QtQuick
import Mirvo.Shared

// One achievement: its icon on a tinted disc over the title and description; dimmed
// while locked.
Rectangle {
    id: tile
    property string title
    property string description
    property string icon
    property color colour
    property bool unlocked

    readonly property var ease: [0.25, 0.1, 0.25, 1, 1, 1]

    implicitHeight: column.implicitHeight + 32
    radius: Theme.radiusMd
    color: unlocked ? Theme.washFaint : "transparent"
    border.color: unlocked ? Theme.border : Theme.washLow
    opacity: unlocked ? 1 : 0.3
    Behavior on opacity {
        NumberAnimation {
            duration: 200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: tile.ease
        }
    }
    Behavior on color {
        ColorAnimation {
            duration: 200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: tile.ease
        }
    }

    Column {
        id: column
        x: 8
        y: 16
        width: parent.width - 16

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            radius: width / 2
            color: tile.unlocked ? Theme.tint(tile.colour, 0x10 / 255) : Theme.washLow
            border.width: tile.unlocked ? 1 : 0
            border.color: Theme.tint(tile.colour, 0x25 / 255)
            Icon {
                anchors.centerIn: parent
                name: tile.icon
                size: 18
                color: tile.unlocked ? tile.colour : Theme.textMuted
            }
        }
        AppText {
            width: parent.width
            topPadding: 10
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: tile.title
            textSize: 11
            font.weight: Font.Bold
        }
        AppText {
            width: parent.width
            topPadding: 2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: tile.description
            textSize: 9
            font.weight: Font.Normal
            lineHeight: 1.3
            color: Theme.textMuted
        }
    }
}
