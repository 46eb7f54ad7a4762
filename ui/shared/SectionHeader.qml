import QtQuick

// A settings card's heading: an accent icon tile, the title and an optional subtitle.
Row {
    id: header
    property string icon
    property string title
    property string subtitle
    spacing: 12

    Rectangle {
        width: 32
        height: 32
        radius: Theme.radiusSm - 2
        color: Theme.tint(Theme.accent, 0.1)
        border.color: Theme.tint(Theme.accent, 0.2)
        Icon {
            anchors.centerIn: parent
            name: header.icon
            size: 16
            color: Theme.accent
        }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            text: header.title
            font.weight: Font.DemiBold
        }
        AppText {
            visible: header.subtitle !== ""
            text: header.subtitle
            textSize: Theme.textSm
            color: Theme.textMuted
        }
    }
}
