/*
 * Holds the two process-wide search folders. The media folder is the executable's folder plus
 * "media/". The save folder is a fixed folder under the per-user data folder, created at start-up,
 * or the media folder when no user folder is found. The getters return references, so they reflect
 * later sets.
 */
#include "core/io/Directories.h"

#include <cstdio>

#include "platform/debugout.h"
#include "platform/folders.h"
#include "platform/text16.h"

namespace {

eWString g_saveDir;
eWString g_mediaDir;

// The folder below the user's data folder that holds this game's files.
const char16_t kSaveFolderName[] = u"Zib - Quenby 2/";

// Converts the UTF-16 path to UTF-8 for the debug output.
void debugLine(const char* label, const eWString& path) {
  outputDebugString(label);
  outputDebugString(utf16ToUtf8(path.c_str()).c_str());
  outputDebugString("\n");
}

}  // namespace

const eWString& getSaveDir() { return g_saveDir; }
const eWString& getMediaDir() { return g_mediaDir; }

void setSearchDirectories(const eWString& saveDir, const eWString& mediaDir) {
  g_saveDir = saveDir;
  g_mediaDir = mediaDir;
}

// Scans back from the end: "C:\game\run.exe" gives "C:\game\", and a name without a separator
// gives empty.
eWString getDirectoryPart(const eWString& path) {
  for (int32_t i = path.length() - 1; i >= 0; --i)
    if (path[i] == u'\\' || path[i] == u'/') return path.left(i + 1);
  return eWString();
}

eWString getLocalAppDataDir() {
  std::u16string dir = userDataFolder();
  if (dir.empty()) dir = userConfigFolder();
  return eWString(dir.c_str());
}

void initDirectories() {
  const eWString exe(executablePath().c_str());
  debugLine("moduleFilePathW=", exe);
  g_mediaDir = getDirectoryPart(exe) + u"media/";
  debugLine("mediaDir=", g_mediaDir);

  const eWString appData = getLocalAppDataDir();
  if (!appData.isEmpty()) {
    g_saveDir = appData + kSaveFolderName;
    debugLine("saveDir=", g_saveDir);
    makeFolders(g_saveDir.c_str());  // when this fails, reads go on in the media folder
  } else {
    outputDebugString("Unable to 'getLocalAppDataDir'\n");
    std::printf("Unable to 'getLocalAppDataDir'\n");
    g_saveDir = g_mediaDir;
  }
}
