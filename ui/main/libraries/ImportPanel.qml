import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// A word list into a custom library: a file chosen or dropped on `dropTarget`, or a pasted
// list; then the preview of what will be stored, the import with its progress, and the
// translations filled in afterwards. Everything shown of the list is plain text.
ColumnLayout {
    id: panel
    property int libraryId
    property SettingsStore settings
    // What accepts a dropped file (the whole view); none: the panel itself.
    property Item dropTarget
    // Open while the user wants it; a list in progress keeps it open anyway.
    property bool open: false
    property bool closable: true
    readonly property alias importer: importer
    // Words were stored or translated: the word table reloads.
    signal imported
    // An import stored `count` words.
    signal listImported(int count)

    function chooseFile() {
        panel.open = true
        fileDialog.open()
    }
    function close() {
        panel.open = false
        importer.reset()
    }

    visible: panel.open || importer.state !== WordListImporter.Idle || importer.translating
    spacing: Theme.spaceMd

    WordListImporter {
        id: importer
        libraryId: panel.libraryId
        settings: panel.settings
        onWordsChanged: panel.imported()
        onListImported: count => panel.listImported(count)
    }

    FileDialog {
        id: fileDialog
        title: "Import word list"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Word lists (*.csv *.tsv *.txt)", "All files (*)"]
        onAccepted: importer.previewFile(selectedFile)
    }

    DropArea {
        parent: panel.dropTarget ? panel.dropTarget : panel
        anchors.fill: parent
        enabled: panel.enabled && importer.state !== WordListImporter.Importing
        onDropped: drop => importer.previewDropped(drop.urls)

        Rectangle {
            anchors.fill: parent
            visible: parent.containsDrag
            z: 10
            radius: Theme.radiusMd
            color: Theme.tint(Theme.accent, 0.08)
            border.width: 2
            border.color: Theme.accent
            AppText {
                anchors.centerIn: parent
                text: "Drop the file to import its words"
                textSize: Theme.textLg
                font.weight: Font.DemiBold
                color: Theme.accent
            }
        }
    }

    component Cell: AppText {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        elide: Text.ElideRight
        textSize: Theme.textSm
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: content.implicitHeight + 2 * Theme.spaceLg
        color: Theme.bgSecondary
        radius: Theme.radiusMd
        border.width: 1
        border.color: Theme.border

        ColumnLayout {
            id: content
            x: Theme.spaceLg
            y: Theme.spaceLg
            width: parent.width - 2 * Theme.spaceLg
            spacing: Theme.spaceMd

            // Choosing a list.
            ColumnLayout {
                visible: importer.state === WordListImporter.Idle
                Layout.fillWidth: true
                spacing: Theme.spaceSm

                RowLayout {
                    spacing: Theme.spaceSm
                    AppText {
                        Layout.fillWidth: true
                        text: "Import a word list"
                        textSize: Theme.textLg
                        font.weight: Font.Bold
                    }
                    ActionButton {
                        visible: panel.closable
                        tone: "ghost"
                        iconName: "x"
                        text: "Close"
                        onClicked: panel.close()
                    }
                }
                AppText {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "A CSV or text file with English, translation and transcription columns; a file with one column is a list of English words. Choose one, drop it on this window or paste the list below."
                    textSize: Theme.textSm
                    color: Theme.textSecondary
                }
                ActionButton {
                    Layout.topMargin: Theme.spaceXs
                    iconName: "upload"
                    text: "Choose file"
                    onClicked: fileDialog.open()
                }
                AppText {
                    Layout.topMargin: Theme.spaceSm
                    text: "Paste list"
                    textSize: Theme.textSm
                    color: Theme.textSecondary
                }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 110
                    TextArea {
                        id: pasteArea
                        objectName: "paste-list"
                        wrapMode: TextEdit.NoWrap
                        textFormat: TextEdit.PlainText
                        placeholderText: "apple;яблоко\nbook;книга"
                        placeholderTextColor: Theme.textMuted
                        color: Theme.textPrimary
                        selectionColor: Theme.selection
                        selectedTextColor: Theme.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textSm
                        padding: Theme.spaceSm + 2
                        background: Rectangle {
                            color: Theme.bgTertiary
                            radius: Theme.radiusSm
                            border.width: 1
                            border.color: pasteArea.activeFocus ? Theme.accent : Theme.border
                        }
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "Paste list"
                    }
                }
                ActionButton {
                    text: "Preview"
                    enabled: pasteArea.text.trim() !== ""
                    onClicked: importer.previewText(pasteArea.text)
                }
            }

            // Reading the list.
            RowLayout {
                visible: importer.state === WordListImporter.Reading
                spacing: Theme.spaceSm
                Spinner {}
                AppText {
                    text: "Reading " + importer.source + "…"
                    color: Theme.textSecondary
                }
            }

            // What will be stored.
            ColumnLayout {
                visible: importer.state === WordListImporter.Preview
                Layout.fillWidth: true
                spacing: Theme.spaceSm

                AppText {
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    text: "Preview of " + importer.source
                    textSize: Theme.textLg
                    font.weight: Font.Bold
                }
                AppText {
                    text: "Encoding: " + importer.encoding + " · Separator: " + importer.separator
                    textSize: Theme.textSm
                    color: Theme.textSecondary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spaceXs
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.bottomMargin: Theme.spaceXs
                        spacing: Theme.spaceMd
                        AppText {
                            Layout.preferredWidth: 44
                            text: "Line"
                            textSize: Theme.textXs
                            color: Theme.textMuted
                        }
                        Cell {
                            text: "English"
                            textSize: Theme.textXs
                            color: Theme.textMuted
                        }
                        Cell {
                            text: "Translation"
                            textSize: Theme.textXs
                            color: Theme.textMuted
                        }
                        Cell {
                            text: "Transcription"
                            textSize: Theme.textXs
                            color: Theme.textMuted
                        }
                    }
                    Repeater {
                        model: importer.rows
                        delegate: RowLayout {
                            id: previewRow
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredHeight: 32
                            spacing: Theme.spaceMd
                            AppText {
                                Layout.preferredWidth: 44
                                text: previewRow.modelData.line
                                textSize: Theme.textSm
                                color: Theme.textMuted
                            }
                            Cell {
                                text: previewRow.modelData.english
                            }
                            Cell {
                                text: previewRow.modelData.translation !== "" ? previewRow.modelData.translation : "—"
                                color: previewRow.modelData.translation !== "" ? Theme.textPrimary : Theme.textMuted
                            }
                            Cell {
                                text: previewRow.modelData.transcription !== "" ? previewRow.modelData.transcription : "—"
                                color: Theme.textSecondary
                            }
                        }
                    }
                }
                AppText {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: importer.countsText
                    font.weight: Font.DemiBold
                }
                AppText {
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: importer.refusedText
                    textSize: Theme.textSm
                    color: Theme.accentWarning
                }
                RowLayout {
                    Layout.topMargin: Theme.spaceXs
                    spacing: Theme.spaceSm
                    ActionButton {
                        tone: "primary"
                        iconName: "check"
                        text: "Import"
                        enabled: importer.newCount > 0
                        onClicked: importer.confirm()
                    }
                    ActionButton {
                        text: "Cancel"
                        onClicked: importer.reset()
                    }
                }
            }

            // Storing it.
            ColumnLayout {
                visible: importer.state === WordListImporter.Importing
                Layout.fillWidth: true
                spacing: Theme.spaceSm
                AppText {
                    text: importer.progressText
                    color: Theme.textSecondary
                }
                ProgressTrack {
                    Layout.fillWidth: true
                    value: importer.progress
                }
            }

            // What it did.
            ColumnLayout {
                visible: importer.state === WordListImporter.Done
                Layout.fillWidth: true
                spacing: Theme.spaceSm
                AppText {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: importer.resultText
                    color: Theme.accentSuccess
                    font.weight: Font.DemiBold
                }
                AppText {
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: importer.resultDetails
                    textSize: Theme.textSm
                    color: Theme.accentWarning
                }
                RowLayout {
                    spacing: Theme.spaceSm
                    ActionButton {
                        iconName: "upload"
                        text: "Import another list"
                        onClicked: importer.reset()
                    }
                    ActionButton {
                        visible: panel.closable
                        text: "Close"
                        onClicked: panel.close()
                    }
                }
            }

            ErrorPanel {
                visible: importer.state === WordListImporter.Failed
                Layout.fillWidth: true
                title: "The list could not be imported"
                message: importer.error
                retryText: ""
                backText: "Back"
                onBack: importer.reset()
            }

            // Translations filled in afterwards; the words are already stored.
            ColumnLayout {
                visible: importer.translationText !== ""
                Layout.fillWidth: true
                spacing: Theme.spaceXs
                AppText {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: importer.translationText
                    textSize: Theme.textSm
                    color: Theme.textSecondary
                }
                ProgressTrack {
                    visible: importer.translating
                    Layout.fillWidth: true
                    value: importer.translationTotal > 0 ? importer.translationDone / importer.translationTotal : 0
                }
            }
        }
    }
}
