import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Learning

// One practice mode on the selection view: icon, title, description and count badge.
// Lifts and takes its colour as a border under the pointer; dimmed when disabled.
Rectangle {
    id: card
    property practiceMode mode
    // The card the arrow keys stand on: framed like a hovered one.
    property bool keyboardCurrent: false
    signal chosen

    readonly property bool open: mode.enabled
    readonly property color toneColor: Theme.tone(mode.tone)
    // The accent badge is a tint; the others are filled with their colour.
    readonly property bool solidBadge: mode.highlighted && mode.tone !== "accent"
    readonly property bool lifted: open && (hover.hovered || keyboardCurrent)

    implicitHeight: content.implicitHeight + 48
    color: Theme.bgTertiary
    radius: Theme.radiusXl
    border.color: lifted ? toneColor : Theme.border
    opacity: open ? 1 : 0.4
    transform: Translate { y: card.lifted ? -4 : 0; Behavior on y { NumberAnimation { duration: Theme.transitionMs } } }
    Behavior on border.color { ColorAnimation { duration: Theme.transitionMs } }

    Accessible.role: Accessible.Button
    Accessible.name: mode.title
    Accessible.description: mode.description
    Accessible.onPressAction: card.chosen()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: Theme.spaceXl
        anchors.rightMargin: Theme.spaceXl
        anchors.topMargin: Theme.spaceLg
        anchors.bottomMargin: Theme.spaceLg
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                width: 48
                height: 48
                radius: Theme.radiusMd
                color: Theme.tint(card.toneColor, 0.12)
                Icon {
                    anchors.centerIn: parent
                    name: card.mode.icon
                    color: card.toneColor
                }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: badge.implicitWidth + 20
                implicitHeight: badge.implicitHeight + 8
                radius: Theme.radiusPill
                color: card.solidBadge ? card.toneColor
                     : card.mode.highlighted ? Theme.tint(card.toneColor, 0.15) : Theme.bgActive
                AppText {
                    id: badge
                    anchors.centerIn: parent
                    text: card.mode.badge
                    textSize: Theme.textXs
                    font.weight: Font.ExtraBold
                    color: card.solidBadge ? Theme.bgPrimary
                         : card.mode.highlighted ? card.toneColor : Theme.textSecondary
                }
            }
        }
        AppText {
            Layout.topMargin: Theme.spaceMd
            text: card.mode.title
            textSize: Theme.textLg
            font.weight: Font.ExtraBold
        }
        AppText {
            Layout.topMargin: Theme.spaceXs
            Layout.fillWidth: true
            text: card.mode.description
            textSize: Theme.textSm
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
    }

    HoverHandler {
        id: hover
        cursorShape: card.open ? Qt.PointingHandCursor : Qt.ForbiddenCursor
    }
    TapHandler {
        onTapped: card.chosen()
    }
}
