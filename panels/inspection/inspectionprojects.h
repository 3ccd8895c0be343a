#pragma once

#include "panels/inspection/projectinfo.h"

#include <QString>

#include <functional>

class QDateTime;
class QImage;

// The inspection projects on disk: one folder per project under a root folder,
// holding the project file (an INI file named after the program, group "Project",
// and the camera's group "Camera"), one folder of training images per image type
// and the model file.
//
// Names become path components, so they are checked first: a project name is one
// folder name (not empty, not "." or "..", no "/"); a type name may hold "/" (the
// default type "N/A" lives in the nested folders "N" and "A") but no empty, "." or
// ".." component and no leading "/". Nothing is ever made or written outside the
// root, also when the names come from a crafted project file: unusable names read
// from a file are dropped (a project's name then falls back to its folder's).
class InspectionProjects
{
public:
    explicit InspectionProjects(const QString &root);

    // The program folder, unless the environment variable OSTREL_PROJECT_ROOT names
    // another folder (an installed program's folder is often not writable).
    static QString defaultRoot();
    QString root() const { return m_root; }

    static bool isProjectName(const QString &name);
    static bool isTypeName(const QString &type);
    // The colour of a type without one: PASS green, NG red, N/A (255, 170, 0), else
    // white.
    static QColor defaultColour(const QString &type);
    // "yyyyMMddHHmmss_nnnn.png"-style training image names.
    static bool isTrainingImageName(const QString &fileName);

    // Paths of a project's folder, file and type folder; empty for an unusable name.
    QString projectFolder(const QString &name) const;
    QString projectFile(const QString &name) const;
    QString typeFolder(const QString &project, const QString &type) const;
    QString defaultModelPath(const QString &name) const;

    // Every project folder under the root that holds a project file, by name.
    ProjectMap readProjects() const;

    // Writes a project: its folder and every type folder first (nothing is written
    // when one cannot be made), then cameraSave(project file) for the camera's group,
    // then the group "Project". False when the name or a type is unusable or a folder
    // cannot be made.
    bool writeProject(const QString &name, const QHash<QString, QColor> &types,
                      const QRect &saveRect, const QString &modelPath,
                      const std::function<void(const QString &file)> &cameraSave) const;

    // The training images of a type; -1 when its folder does not exist.
    int countImages(const QString &project, const QString &type) const;
    // Saves a training image of a type under the next number; the new count, or -1
    // when the folder does not exist or the image could not be written.
    int saveTrainingImage(const QString &project, const QString &type, const QImage &image,
                          const QDateTime &now) const;

private:
    bool insideRoot(const QString &path) const;

    QString m_root;
};
