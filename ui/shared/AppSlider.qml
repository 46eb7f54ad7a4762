import QtQuick
import QtQuick.Controls.Basic

// A range slider: a thin track and a white disc with an accent ring and a soft halo.
Slider {
    id: slider
    implicitHeight: 20
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.availableWidth
        height: 4
        radius: 2
        color: Theme.bgActive
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.accent
        }
    }

    handle: Item {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 14
        height: 14
        scale: slider.pressed ? 0.95 : hover.hovered ? 1.1 : 1
        Behavior on scale {
            NumberAnimation {
                duration: 150
            }
        }

        Rectangle { // halo
            anchors.centerIn: parent
            readonly property int spread: hover.hovered ? 5 : 3
            width: parent.width + 2 * spread
            height: width
            radius: width / 2
            color: hover.hovered ? Theme.selection : Theme.selectionSoft
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.knob
            border.width: 2
            border.color: Theme.accent
        }
        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
    }

    Accessible.role: Accessible.Slider
}
