// The word files the main window knows, as the preferences dialog shows them.
#pragma once
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>

/* The load flag (1: the user wants the file loaded) and the load state (WordFileLoadState). */
using WordFileState = QPair<qint32, qint32>;
/* By path. */
using WordFileStateList = QMap<QString, WordFileState>;
