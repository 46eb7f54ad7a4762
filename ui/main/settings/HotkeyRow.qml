import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// The speak-hotkey row of the pronunciation card: records one system-wide combination
// that makes the overlay pronounce its word.
RowLayout {
    id: row
    property SettingsStore settings
    readonly property alias hotkey: hotkey

    spacing: Theme.spaceSm

    SpeakHotkey {
        id: hotkey
        settings: row.settings
    }

    Column {
        Layout.fillWidth: true
        AppText {
            text: "Hotkey"
            textSize: Theme.textSm
            font.weight: Font.DemiBold
        }
        AppText {
            text: "Press to pronounce current overlay word"
            textSize: 11
            color: Theme.textMuted
        }
        AppText {
            objectName: "hotkey-notice"
            visible: text !== ""
            text: hotkey.notice
            textSize: 11
            color: Theme.error
        }
    }

    AppButton {
        id: recorder
        objectName: "hotkey-recorder"
        Layout.minimumWidth: 100
        Layout.preferredHeight: 32
        leftPadding: 12
        rightPadding: 12
        text: hotkey.recording ? "Press keys..." : hotkey.shown !== "" ? hotkey.shown : "Not set"
        font.pixelSize: Theme.textXs
        font.weight: Font.DemiBold
        contentItem: AppText {
            text: recorder.text
            textSize: Theme.textXs
            font.weight: Font.DemiBold
            font.family: !hotkey.recording && hotkey.shown !== "" ? Theme.fontMono : Theme.fontFamily
            color: hotkey.recording ? Theme.accent : hotkey.shown !== "" ? Theme.textPrimary : Theme.textMuted
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
        background: Rectangle {
            radius: 8
            color: recorder.hovered ? Theme.bgHover : Theme.bgActive
            border.color: hotkey.recording ? Theme.accent : Theme.borderLight
        }
        onClicked: hotkey.startRecording(recorder)
    }

    AppButton {
        id: clearButton
        objectName: "hotkey-clear"
        visible: hotkey.shown !== "" && !hotkey.recording
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
        text: "×"
        font.pixelSize: 16
        contentItem: AppText {
            text: clearButton.text
            textSize: 16
            color: clearButton.hovered ? Theme.accentDanger : Theme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
        background: Rectangle {
            radius: 8
            color: clearButton.hovered ? Theme.tint(Theme.accentDanger, 0.12) : "transparent"
        }
        ToolTip.visible: hovered
        ToolTip.text: "Clear hotkey"
        onClicked: hotkey.clear()
    }
}
