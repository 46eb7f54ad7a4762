import QtQuick
import Mirvo.Shared

// A rounded pill: an icon in the pill's colour, a value and a small upper-case label.
Rectangle {
    id: pill
    property string icon
    property color tone: Theme.accent
    property string value
    property string label

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 12
    radius: Theme.radiusPill
    color: Theme.bgSecondary
    border.color: Theme.border

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spaceSm
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: pill.icon
            size: 13
            color: pill.tone
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.value
            textSize: Theme.textSm
            font.weight: Font.Bold
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.label.toUpperCase()
            textSize: 10
            font.weight: Font.DemiBold
            color: Theme.textMuted
        }
    }
}
