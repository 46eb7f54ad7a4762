import QtQuick

// A number over a small upper-case label, on a framed tile.
Rectangle {
    id: tile
    property string value
    property string label
    property color valueColor: Theme.textPrimary

    implicitWidth: 120
    implicitHeight: column.implicitHeight + 40
    color: Theme.bgTertiary
    border.color: Theme.border
    radius: Theme.radiusMd

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 2
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.value
            textSize: 32
            font.weight: Font.ExtraBold
            color: tile.valueColor
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.label.toUpperCase()
            textSize: Theme.textXs
            font.weight: Font.Bold
            font.letterSpacing: 0.5
            color: Theme.textSecondary
        }
    }
}
