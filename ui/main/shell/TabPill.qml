import QtQuick
import Mirvo.Shared

// One tab of the tab bar: an icon and a label in a pill.
Rectangle {
    id: pill
    required property string label
    required property string icon
    property bool current: false
    signal activated

    readonly property bool lit: current || hover.hovered
    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 16
    radius: Theme.radiusPill
    color: current ? Theme.bgActive : hover.hovered ? Theme.bgHover : "transparent"
    Behavior on color { ColorAnimation { duration: Theme.transitionMs } }

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: pill.activated()

    // Reached by Tab only (a tap takes no focus), so the ring shows for keyboard focus alone.
    activeFocusOnTab: true
    Keys.onSpacePressed: pill.activated()
    Keys.onReturnPressed: pill.activated()
    Keys.onEnterPressed: pill.activated()
    Rectangle {
        objectName: "focus-ring"
        anchors.fill: parent
        anchors.margins: -3
        visible: pill.activeFocus
        color: "transparent"
        radius: Theme.radiusPill
        border.width: 2
        border.color: Theme.accent
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 7
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: pill.icon
            size: 15
            stroke: pill.current ? 2.5 : 2
            color: pill.lit ? Theme.textPrimary : Theme.textSecondary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.label
            textSize: Theme.textSm
            font.weight: pill.current ? Font.Bold : Font.DemiBold
            color: pill.lit ? Theme.textPrimary : Theme.textSecondary
            Behavior on color { ColorAnimation { duration: Theme.transitionMs } }
            Accessible.ignored: true // the pill speaks for it
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: pill.activated() }
}
