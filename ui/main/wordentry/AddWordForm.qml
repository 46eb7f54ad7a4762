import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Ui

// The add-word row: English, translation and transcription fields and an Add button.
// WordEntry holds the state; the inputs show its values and report each edit.
Rectangle {
    id: form
    property alias settings: entry.settings
    property alias words: entry.words
    signal added(string english, string translation)

    // Puts the keyboard in the English field.
    function focusEnglish() {
        englishField.forceActiveFocus()
    }

    implicitHeight: row.implicitHeight + 32
    color: Theme.bgSecondary
    radius: Theme.radiusMd
    border.width: 1
    border.color: Theme.border

    WordEntry {
        id: entry
        onAdded: (english, translation) => form.added(english, translation)
    }

    component FieldLabel: Row {
        id: label
        property string text
        property bool translating: false
        spacing: 0
        AppText {
            text: label.text
            textSize: 11
            color: Theme.textSecondary
        }
        AppText {
            visible: label.translating
            text: " (translating...)"
            textSize: 11
            color: Theme.textMuted
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.spaceMd
        spacing: 10
        // The fields share what the button leaves in the ratio 1 : 1 : 0.7.
        readonly property real share: Math.max(0, width - addButton.width - 3 * spacing) / 2.7

        ColumnLayout {
            Layout.preferredWidth: row.share
            Layout.alignment: Qt.AlignBottom
            spacing: Theme.spaceXs
            FieldLabel {
                text: "English"
                translating: entry.englishPending
            }
            AppTextField {
                id: englishField
                Layout.fillWidth: true
                text: entry.english
                placeholderText: "Type a word..."
                onTextEdited: entry.editEnglish(text)
                onAccepted: entry.add()
            }
        }

        ColumnLayout {
            Layout.preferredWidth: row.share
            Layout.alignment: Qt.AlignBottom
            spacing: Theme.spaceXs
            FieldLabel {
                text: entry.translationLabel
                translating: entry.translationPending
            }
            AppTextField {
                Layout.fillWidth: true
                text: entry.translation
                placeholderText: "Auto-translated"
                onTextEdited: entry.editTranslation(text)
                onAccepted: entry.add()
            }
            AppText {
                Layout.fillWidth: true
                Layout.topMargin: 2 - parent.spacing
                wrapMode: Text.Wrap
                visible: entry.error !== ""
                text: entry.error
                textSize: 11
                color: Theme.accentDanger
            }
        }

        ColumnLayout {
            Layout.preferredWidth: row.share * 0.7
            Layout.alignment: Qt.AlignBottom
            spacing: Theme.spaceXs
            FieldLabel {
                text: "Transcription"
            }
            AppTextField {
                Layout.fillWidth: true
                text: entry.transcription
                placeholderText: entry.transcriptionPlaceholder
                font.family: Theme.fontMono
                font.pixelSize: Theme.textXs
                onTextEdited: entry.editTranscription(text)
                onAccepted: entry.add()
            }
        }

        AppButton {
            id: addButton
            Layout.alignment: Qt.AlignBottom
            text: "Add"
            enabled: entry.canAdd
            leftPadding: 20
            rightPadding: 20
            topPadding: Theme.spaceSm
            bottomPadding: Theme.spaceSm
            font.pixelSize: Theme.textXs
            font.weight: 600
            contentItem: AppText {
                text: addButton.text
                textSize: addButton.font.pixelSize
                font.weight: addButton.font.weight
                color: entry.canAdd ? Theme.textOnAccent : Theme.textMuted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
            background: Rectangle {
                radius: Theme.radiusSm
                color: entry.canAdd ? Theme.accent : Theme.bgTertiary
            }
            onClicked: entry.add()
        }
    }
}
