import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// One library: badge, name, level and word count, progress. A click activates it.
Rectangle {
    id: card
    // One row of a LibraryCardModel.
    required property int libraryId
    required property string name
    required property bool isCustom
    required property string badge
    required property string levelLabel
    required property color colour
    property bool active: false
    property string language
    signal activated
    signal viewRequested
    signal deleteRequested

    readonly property bool lifted: !active && hover.hovered

    implicitHeight: content.implicitHeight + 40
    color: Theme.bgTertiary
    radius: Theme.radiusLg
    clip: true
    border.color: active ? Theme.tint(colour, 0.4) : lifted ? Theme.tint(colour, 0.25) : Theme.border
    Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    transform: Translate {
        y: card.lifted ? -1 : 0
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }

    Accessible.role: Accessible.Button
    Accessible.name: card.name
    Accessible.checkable: true
    Accessible.checked: active
    Accessible.onPressAction: card.activated()

    LibraryCounts {
        id: counts
        libraryId: card.libraryId
        language: card.language
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: card.activated()
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.topMargin: 20
        anchors.bottomMargin: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spaceSm
            Rectangle {
                width: 32
                height: 32
                radius: Theme.radiusSm
                color: Theme.tint(card.colour, 0.08)
                border.color: Theme.tint(card.colour, 0.15)
                AppText {
                    anchors.centerIn: parent
                    text: card.badge
                    textSize: 11
                    font.weight: Font.ExtraBold
                    color: card.colour
                }
            }
            Rectangle {
                visible: card.active
                width: 8
                height: 8
                radius: 4
                color: card.colour
                Accessible.role: Accessible.Indicator
                Accessible.name: "Active"
                // The glow: a wider disc of the same colour at half strength.
                Rectangle {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    radius: 8
                    z: -1
                    color: Theme.tint(card.colour, 0.25)
                }
            }
            Item { Layout.fillWidth: true }
            SmallControl {
                text: "View"
                onClicked: card.viewRequested()
            }
            SmallControl {
                visible: card.isCustom
                text: "Delete"
                iconName: "trash-2"
                danger: true
                onClicked: card.deleteRequested()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            AppText {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: card.name
                textSize: 18
                font.weight: Font.Bold
            }
            AppText {
                text: card.levelLabel + " · " + NumberFormat.count(counts.words) + " words"
                textSize: Theme.textSm
                color: Theme.textMuted
            }
        }

        Item { Layout.fillHeight: true }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                AppText {
                    text: NumberFormat.count(counts.learned) + " / " + NumberFormat.count(counts.words)
                    textSize: 10
                    font.weight: Font.Bold
                    font.letterSpacing: 0.4
                    color: Theme.textMuted
                }
                Item { Layout.fillWidth: true }
                AppText {
                    text: counts.percentText
                    textSize: 10
                    font.weight: Font.Bold
                    color: counts.complete ? Theme.accentSuccess : Theme.textMuted
                }
            }
            ProgressTrack {
                Layout.fillWidth: true
                implicitHeight: 4
                radius: 2
                color: Theme.wash
                value: counts.percent / 100
                fill: counts.complete ? Theme.accentSuccess : card.colour
            }
        }
    }
}
