import QtQuick
import Mirvo.Shared

// A selectable tile (a theme or a font): its preview above its label; the chosen one has
// an accent border, a faint accent fill and a check badge in its corner.
Item {
    id: tile
    property string label
    property bool selected: false
    default property alias preview: previewSlot.data
    property real previewHeight: 40
    signal chosen

    implicitHeight: column.implicitHeight + 16
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: tile.chosen()

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusMd
        color: tile.selected ? Theme.tint(Theme.accent, 0.08) : hover.hovered ? Theme.bgHover : "transparent"
        border.color: tile.selected ? Theme.accent : Theme.border
        Behavior on color { ColorAnimation { duration: Theme.transitionMs } }
    }
    Column {
        id: column
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 6
        Item {
            id: previewSlot
            width: parent.width
            height: tile.previewHeight
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: tile.label
            textSize: 11
            font.weight: tile.selected ? Font.DemiBold : Font.Medium
            color: tile.selected ? Theme.textPrimary : Theme.textSecondary
            Accessible.ignored: true
        }
    }
    Rectangle {
        visible: tile.selected
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: -5
        width: 16
        height: 16
        radius: 8
        color: Theme.accent
        Icon {
            anchors.centerIn: parent
            name: "check"
            size: 10
            stroke: 3
            color: Theme.textOnAccent
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: tile.chosen() }
}
