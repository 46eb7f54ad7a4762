import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store

// The speak-hotkey row of the pronunciation card.
RowLayout {
    property SettingsStore settings
    Column {
        Layout.fillWidth: true
        AppText {
            text: "Hotkey"
            textSize: Theme.textSm
            font.weight: Font.DemiBold
        }
        AppText {
            text: "Speak the current overlay word"
            textSize: 12
            color: Theme.textMuted
        }
    }
}
