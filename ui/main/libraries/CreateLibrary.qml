import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// Making a custom library: name it, then add words to it. The library exists from the
// moment it is named; leaving the tab starts the flow again at the name step.
Item {
    id: view
    property SettingsStore settings
    signal back
    signal finish(int id)

    implicitHeight: creation.step === "name" ? nameStep.implicitHeight : wordsStep.implicitHeight

    LibraryStore {
        id: libraries
    }
    WordStore {
        id: wordStore
    }
    LibraryCreation {
        id: creation
        libraries: libraries
        words: wordStore
    }

    ColumnLayout {
        id: nameStep
        visible: creation.step === "name"
        width: parent.width
        spacing: 0

        ActionButton {
            Layout.bottomMargin: Theme.spaceMd
            tone: "ghost"
            iconName: "arrow-left"
            text: "Back"
            font.pixelSize: Theme.textSm
            font.weight: Font.Medium
            onClicked: view.back()
        }
        AppText {
            Layout.bottomMargin: 20
            text: "Create Custom Library"
            textSize: 20
            font.weight: Font.Bold
        }
        ColumnLayout {
            Layout.maximumWidth: 400
            Layout.fillWidth: true
            spacing: 0
            AppText {
                Layout.bottomMargin: 6
                text: "Library name"
                textSize: Theme.textSm
                color: Theme.textSecondary
            }
            AppTextField {
                id: nameField
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spaceMd
                placeholderText: "e.g., Travel, Business, IT..."
                focus: true
                onAccepted: creation.create(text)
            }
            AppButton {
                id: createButton
                text: "Create"
                enabled: creation.acceptsName(nameField.text)
                topPadding: 10
                bottomPadding: 10
                leftPadding: Theme.spaceLg
                rightPadding: Theme.spaceLg
                contentItem: AppText {
                    text: createButton.text
                    textSize: Theme.textSm
                    font.weight: Font.DemiBold
                    color: createButton.enabled ? Theme.textOnAccent : Theme.textMuted
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.ignored: true
                }
                background: Rectangle {
                    radius: Theme.radiusSm
                    color: createButton.enabled ? Theme.accent : Theme.bgTertiary
                }
                onClicked: creation.create(nameField.text)
            }
        }
    }

    ColumnLayout {
        id: wordsStep
        visible: creation.step === "words"
        width: parent.width
        spacing: 0

        AppText {
            Layout.bottomMargin: Theme.spaceXs
            text: creation.name
            textSize: 20
            font.weight: Font.Bold
        }
        AppText {
            Layout.bottomMargin: 20
            text: "Add words to your library"
            textSize: Theme.textSm
            color: Theme.textMuted
        }
        Loader {
            Layout.fillWidth: true
            Layout.bottomMargin: Theme.spaceLg
            active: creation.step === "words"
            sourceComponent: AddWordForm {
                settings: view.settings
                words: wordStore
                onAdded: (english, translation) => creation.recordAdded(english, translation)
            }
            onLoaded: item.focusEnglish() // the name field is gone: typing goes on in the form
        }
        ImportPanel {
            Layout.fillWidth: true
            Layout.maximumWidth: 600
            Layout.bottomMargin: Theme.spaceLg
            enabled: creation.step === "words"
            open: true
            closable: false
            libraryId: creation.libraryId
            settings: view.settings
            dropTarget: view
            onListImported: count => creation.recordImported(count)
        }
        Rectangle {
            visible: creation.added.length > 0
            Layout.fillWidth: true
            Layout.maximumWidth: 600
            implicitHeight: addedColumn.implicitHeight + 2
            color: "transparent"
            border.color: Theme.border
            radius: Theme.radiusMd
            Column {
                id: addedColumn
                x: 1
                y: 1
                width: parent.width - 2
                Repeater {
                    model: creation.added
                    delegate: Item {
                        id: addedRow
                        required property var modelData
                        required property int index
                        width: addedColumn.width
                        height: 40
                        Rectangle {
                            visible: addedRow.index > 0
                            width: parent.width
                            height: 1
                            color: Theme.border
                        }
                        // A long word is cut short, never drawn over its translation.
                        AppText {
                            anchors.left: parent.left
                            anchors.leftMargin: Theme.spaceMd
                            anchors.right: addedTranslation.left
                            anchors.rightMargin: Theme.spaceMd
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideRight
                            text: addedRow.modelData.english
                            textSize: Theme.textSm
                        }
                        AppText {
                            id: addedTranslation
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.spaceMd
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width / 2 - 24)
                            elide: Text.ElideRight
                            text: addedRow.modelData.translation
                            textSize: Theme.textSm
                            color: Theme.textSecondary
                        }
                    }
                }
            }
        }
        AppButton {
            id: doneButton
            Layout.topMargin: 20
            text: creation.doneText
            topPadding: 10
            bottomPadding: 10
            leftPadding: Theme.spaceLg
            rightPadding: Theme.spaceLg
            contentItem: AppText {
                text: doneButton.text
                textSize: Theme.textSm
                font.weight: Font.DemiBold
                color: Theme.textInverse
                Accessible.ignored: true
            }
            background: Rectangle {
                radius: Theme.radiusSm
                color: Theme.accentSuccess
            }
            onClicked: view.finish(creation.libraryId)
        }
    }
}
