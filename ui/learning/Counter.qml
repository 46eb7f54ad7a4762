import QtQuick
import Mirvo.Shared

// A small icon and a count in one colour, for the counters above a question.
Row {
    id: counter
    property string icon
    property var value
    property color tint: Theme.textSecondary
    property bool filled: false
    property int iconSize: 15
    spacing: Theme.spaceXs

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: counter.icon
        size: counter.iconSize
        filled: counter.filled
        color: counter.tint
    }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        text: String(counter.value)
        textSize: Theme.textSm
        font.weight: Font.Bold
        color: counter.tint
    }
}
