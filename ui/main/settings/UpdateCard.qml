import QtQuick
import QtQuick.Layouts
import Mirvo.Shared

// The updates card.
SettingsCard {
    RowLayout {
        width: parent.width
        AppText {
            text: "Updates"
            textSize: Theme.textSm
            font.weight: Font.DemiBold
        }
    }
}
