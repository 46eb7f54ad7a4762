import QtQuick
import Mirvo.Shared

// A miniature screen with the eight overlay positions; the chosen one is an accent bar.
Rectangle {
    id: picker
    property var positions: []
    property string current
    signal chosen(string name)

    implicitHeight: width * 10 / 16
    color: Theme.bgPrimary
    radius: Theme.radiusSm
    border.width: 1.5
    border.color: Theme.borderLight

    // The faint inner frame.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 14
        color: "transparent"
        radius: 6
        border.color: Theme.border
    }

    Repeater {
        model: picker.positions
        delegate: Item {
            id: spot
            required property string modelData
            readonly property bool selected: modelData === picker.current
            readonly property real fx: modelData.endsWith("left") ? 0 : modelData.endsWith("right") ? 1 : 0.5
            readonly property real fy: modelData.startsWith("top") ? 0 : modelData.startsWith("bottom") ? 1 : 0.5
            width: 32
            height: 18
            x: 10 + fx * (picker.width - 20 - width)
            y: 10 + fy * (picker.height - 20 - height)

            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData
            Accessible.checkable: true
            Accessible.checked: selected
            Accessible.onPressAction: picker.chosen(modelData)

            Rectangle {
                anchors.centerIn: parent
                width: spot.selected ? 32 : 14
                height: spot.selected ? 18 : 14
                radius: spot.selected ? 5 : 7
                scale: !spot.selected && hover.hovered ? 1.3 : 1
                color: spot.selected ? Theme.accent
                     : hover.hovered ? Theme.tint(Theme.accent, 0.5) : Theme.washStrong
                Behavior on width { NumberAnimation { duration: 250 } }
                Behavior on height { NumberAnimation { duration: 250 } }
                Behavior on scale { NumberAnimation { duration: 250 } }
                Behavior on color { ColorAnimation { duration: 250 } }
            }
            HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: picker.chosen(spot.modelData) }
        }
    }
}
