import QtQuick
import QtQuick.Layouts
import Mirvo.Shared

// The end of a practice session: a celebration badge, a title and a line, the session's
// figures (the panel's children) and the way out. Without a next step it shows only the
// way back.
ColumnLayout {
    id: panel
    property string title
    property string line
    property bool celebrate: true
    // The badge in a tinted ring in the accent colour, instead of a bare success icon.
    property bool ringed: false
    property bool canContinue: false
    property string backText: " Back"
    property string backIcon: "arrow-left"
    property string backTone: "secondary"
    default property alias figures: figureBox.data
    signal back
    signal next

    Layout.fillWidth: true
    Layout.topMargin: Theme.spaceLg
    spacing: Theme.spaceMd

    Icon {
        visible: panel.celebrate && !panel.ringed
        Layout.alignment: Qt.AlignHCenter
        name: "party-popper"
        size: 64
        stroke: 1.5
        color: Theme.accentSuccess
    }
    Rectangle {
        visible: panel.celebrate && panel.ringed
        Layout.alignment: Qt.AlignHCenter
        width: 96
        height: 96
        radius: width / 2
        color: Theme.tint(Theme.accent, 0.12)
        Icon {
            anchors.centerIn: parent
            name: "party-popper"
            size: 48
            stroke: 1.5
            color: Theme.accent
        }
    }
    AppText {
        Layout.alignment: Qt.AlignHCenter
        text: panel.title
        textSize: Theme.textXl
        font.weight: Font.ExtraBold
    }
    AppText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: panel.line
        color: Theme.textSecondary
    }
    ColumnLayout {
        id: figureBox
        Layout.fillWidth: true
        Layout.topMargin: Theme.spaceSm
        spacing: 0
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Theme.spaceSm
        spacing: Theme.spaceSm
        ActionButton {
            iconName: panel.backIcon
            tone: panel.backTone
            text: panel.backText
            onClicked: panel.back()
        }
        ActionButton {
            visible: panel.canContinue
            tone: "primary"
            text: "Next Batch"
            onClicked: panel.next()
        }
    }
}
