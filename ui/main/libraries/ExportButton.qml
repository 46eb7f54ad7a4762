import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Ui

// "EXPORT" on a library: a save dialog, then the words as a CSV file; the outcome shows
// beside the button.
RowLayout {
    id: row
    property int libraryId
    property string libraryName
    readonly property alias exporter: exporter

    spacing: Theme.spaceSm

    WordListExporter {
        id: exporter
        libraryId: row.libraryId
    }

    FileDialog {
        id: saveDialog
        title: "Export word list"
        fileMode: FileDialog.SaveFile
        nameFilters: ["CSV files (*.csv)"]
        defaultSuffix: "csv"
        selectedFile: exporter.exportTarget(row.libraryName)
        onAccepted: exporter.exportTo(selectedFile)
    }

    DetailButton {
        text: "EXPORT"
        iconName: "download"
        onClicked: saveDialog.open()
    }
    AppText {
        visible: text !== ""
        text: exporter.message
        textSize: Theme.textSm
        color: exporter.failed ? Theme.error : Theme.accentSuccess
    }
}
