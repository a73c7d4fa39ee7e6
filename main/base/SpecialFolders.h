#pragma once
// The shell folders the program asks for by their old index: 8 the user's documents, 16 the per-user
// configuration folder, 17 and 18 the per-user data folder, 21 the folder other programs are installed in.

#include <QString>

inline constexpr int kFolderDocuments = 8;
inline constexpr int kFolderUserSettings = 16;
inline constexpr int kFolderCommonData = 18;
inline constexpr int kFolderProgramFiles = 21;

// The folder's path without a trailing '/', or an empty text for an index with no folder here.
QString GetSpecialFolderPath(int index);
