/*
 * Builds the demo's media in memory and writes it to disk: a lit scene with a turning box, solid
 * blocks and ramps with collision boxes, the UTF-16 language file and the scrambled argument file.
 * Scenes are made of pivots and transforms that carry a local eSRP each. Meshes come from two
 * builders that fill an eGeoSet between beginEdit and endEdit: litBox for boxes and facesMesh for
 * arbitrary quads and triangles. The object, text and argument bytes all end up in writeMediaFile,
 * which makes the folders below the target and writes the bytes. worldBoxUnder composes local
 * places up the parent chain, because world transforms are not yet computed while a scene is being
 * built.
 */
#include "tools/DemoMedia.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/Track.h"
#include "core/Scramble.h"
#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "render/Checkerboard.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "scene/Cache.h"
#include "scene/Pivot.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "tools/GameMedia.h"
#include "tools/GameTexts.h"
#include "tools/StoryTexts.h"

namespace demo {
namespace {

// Each call gives the material its own eMaterialState with lighting on; flatBox later turns
// lighting off on that state without affecting any other material.
eMaterial* litMaterial(const char* name, eBitmap* bitmap) {
  eMaterial* material = new eMaterial(bitmap);
  material->_name = eString(name);
  material->_state = new eMaterialState;
  material->_state->setLighting(true);
  return material;
}

// A closed box of the given half extents standing on the parent's origin,
// each face with its own normal and the whole texture.
eTriMesh* litBox(const char* name, eGroup* parent, eMaterial* material, const ePoint3& half) {
  // The box stands on the origin, so its bounds run from z = 0 to twice the half height rather
  // than being centred on z; with half (70, 40, 45) they are (-70, -40, 0) to (70, 40, 90).
  const eBox3 bounds{ePoint3(-half.x, -half.y, 0), ePoint3(half.x, half.y, 2 * half.z)};
  eTriMesh* mesh = new eTriMesh(eString(name), parent, material, bounds);
  eGeoSet* set = new eGeoSet;
  mesh->setGeoSet(set);
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_BOX_TREE);
  // Six faces with four vertices of their own each (24), so every face keeps a flat normal and its
  // own texture corners; two triangles a face make 12.
  set->setVertexCount(24);
  set->setTriangleCount(12);
  static const ePoint2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const float extent[3] = {half.x, half.y, half.z};
  const ePoint3 centre(0, 0, half.z);
  int32_t v = 0, i = 0;
  for (int32_t axis = 0; axis < 3; ++axis) {
    for (const float side : {1.0f, -1.0f}) {
      // u, v and the normal follow each other cyclically, so the corners
      // below run counter-clockwise seen from outside.
      float n[3] = {}, u[3] = {}, w[3] = {};
      // For axis 0 and side +1: n = (1, 0, 0), u spans y by half.y and w spans z by half.z, so
      // corner (0, 0) lands at (half.x, -half.y, 0) and corner (1, 1) at (half.x, half.y, 2 *
      // half.z).
      n[axis] = side;
      u[(axis + 1) % 3] = extent[(axis + 1) % 3];
      w[(axis + 2) % 3] = extent[(axis + 2) % 3];
      const int32_t first = v;
      for (int32_t c = 0; c < 4; ++c) {
        // On the negative side the corners are taken in reverse, which flips the winding so that
        // this face too runs counter-clockwise seen from outside.
        const ePoint2 t = corners[side > 0 ? c : 3 - c];
        // Maps texture corners 0..1 to -1..1, so a and b step from one edge of the face to the
        // opposite edge.
        const float a = 2 * t.x - 1, b = 2 * t.y - 1;
        const ePoint3 p(centre.x + n[0] * extent[0] + a * u[0] + b * w[0],
                        centre.y + n[1] * extent[1] + a * u[1] + b * w[1],
                        centre.z + n[2] * extent[2] + a * u[2] + b * w[2]);
        set->_positions[0]->data[v] = ePoint4(p, 1);
        set->_normals[0]->data[v] = ePoint4(n[0], n[1], n[2], 0);
        set->_texCoords[0]->data[v] = t;
        ++v;
      }
      // Two triangles, (0, 1, 2) and (0, 2, 3), share the face's diagonal from corner 0 to corner
      // 2.
      for (const int32_t k : {0, 1, 2, 0, 2, 3}) set->_indices->data[i++] = uint16_t(first + k);
    }
  }
  set->endEdit();
  return mesh;
}

// One full turn about Z in four quarter-turn keys; the track cycles, and the
// player's looping track keeps the time inside one turn.
eSRPCombineCtrl* turning() {
  eRotationTrack* track = new eRotationTrack;
  // Cycling both ends lets any time outside the keys map back into the single turn.
  track->_outOfRangeBefore = track->_outOfRangeAfter = ORT_CYCLE;
  for (int32_t k = 0; k <= 4; ++k) {
    // A quaternion about Z holds the sine and cosine of half its angle: k = 1 gives half = π/4, a
    // 90 degree turn; k = 4 gives (0, 0, 0, -1), the same rotation as the identity, which closes
    // the turn.
    const float half = float(M_PI) / 4 * float(k);  // half the angle of k quarter turns
    eRotationKey key;
    key.time = kTurnFrames / 4 * float(k);
    key.value = key.inTangent = key.outTangent = eQuat(0, 0, std::sin(half), std::cos(half));
    track->_keys.append(key);
  }
  eSRPCombineCtrl* ctrl = new eSRPCombineCtrl;
  ctrl->setRotCtrl(track);
  return ctrl;
}

}  // namespace

std::u16string utf16(const char* utf8) {
  std::u16string out;
  // Reads one UTF-8 sequence per step and appends one UTF-16 unit; lead bytes from 0xE0 take two
  // continuation bytes, those from 0xC0 take one, and every other byte is copied as it is.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    char32_t c = *p++;
    if (c >= 0xE0) {
      c = (c & 0x0F) << 12 | (p[0] & 0x3Fu) << 6 | (p[1] & 0x3Fu);
      p += 2;
    } else if (c >= 0xC0) {
      // For example "ó" is C3 B3: (0x03 << 6) | (0xB3 & 0x3F) = 0xC0 | 0x33 = 0xF3.
      c = (c & 0x1F) << 6 | (p[0] & 0x3Fu);
      p += 1;
    }
    out += char16_t(c);
  }
  return out;
}

// Builds demo → sunlit environment → stage pivot at stage → optional ground plane and the turning
// pivot with its box. The caller takes the returned scene.
eScene* buildScene(const ePoint3& stage, float boxScale, bool ground) {
  eScene* scene = new eScene;
  scene->setName(eString("demo"));
  scene->_description = eString("The demo: a turning box on a ground plane.");
  scene->_bgColor = ePoint3(0.5f, 0.5f, 0.5f);
  const float ambient[4] = {0.3f, 0.3f, 0.3f, 1};
  // Copies the four ambient components into the scene one by one; the fourth is alpha.
  for (int32_t i = 0; i < 4; ++i) scene->_ambient[i] = ambient[i];

  eEnvironment* sunlit = new eEnvironment(eString("sunlit"), scene);
  eDirectionalLight* sun = new eDirectionalLight(eString("sun"), sunlit);
  sun->_direction = ePoint3(0.4f, -0.6f, 0.7f);  // towards the light: front right, above
  sun->_diffuse = ePoint4(0.8f, 0.76f, 0.68f, 1);
  sun->_ambient = ePoint4(0, 0, 0, 1);
  // The light must be both parented to the environment and listed in its _lights.
  sunlit->_lights.append(sun);

  ePivot* stagePivot = new ePivot(eString("stage"), sunlit);
  eSRP at = eSRP::identity();
  at.position = stage;
  stagePivot->setLocal(at);

  if (ground) {
    eRef<eMaterial> grass = litMaterial("meadow", new eCheckerboard(128, 128, 16, 16, eBitmap::RGBA8,
                                                                    rgb(90, 150, 70), rgb(60, 115, 50)));
    // A 150 by 150 checkered plane on the stage pivot, so it moves with stage.
    new egeo::Plane(eString("ground"), stagePivot, grass, 150, 150, false, 1, 2);
  }

  ePivot* turner = new ePivot(eString("turner"), stagePivot);
  turner->_flags &= ~NF_CTRL_AS_CHANGE;  // the track gives the whole transform
  // The track runs from frame 0 to kTurnFrames and repeats, matching the one turn the rotation
  // keys span.
  turner->_tracks.append(new eTrack(eString("turn"), 0, kTurnFrames, LT_REPEAT));
  turner->setSRPCtrl(turning());
  turner->play(0, 0, 0);
  // Wider than deep: only a half turn brings it back to the same outline.
  eRef<eMaterial> crate = litMaterial("checker", new eCheckerboard(64, 64, 8, 8, eBitmap::RGBA8,
                                                                   rgb(235, 120, 35), rgb(250, 225, 185)));
  // At boxScale 1 the box is 140 wide, 80 deep and 90 high.
  litBox("box", turner, crate, ePoint3(70, 40, 45) * boxScale);
  return scene;
}

// A lit 128 x 128 checkerboard with squares squares along each side, alternating colours a and b.
eMaterial* checkerMaterial(const char* name, uint32_t a, uint32_t b, int32_t squares) {
  return litMaterial(name, new eCheckerboard(128, 128, squares, squares, eBitmap::RGBA8, a, b));
}

namespace {

// The box round lo..hi of parent's space in the world: the places the
// writers set on parent and the transforms above it, composed as the load
// composes them (their worlds are not yet computed while a scene is made).
eBox3 worldBoxUnder(eGroup* parent, const ePoint3& lo, const ePoint3& hi) {
  eSRP world = eSRP::identity();
  // Walks from parent up to the root and composes the local transform of each eTransform on the
  // way; other kinds of group add nothing.
  for (eGroup* node = parent; node; node = node->getParent())
    if (const eTransform* t = eKindCast<eTransform>(node)) world = world * t->getLocal();
  eBox3 box{world.transformPoint(lo), world.transformPoint(lo)};
  const eBox3 local{lo, hi};
  // Transforms all eight corners, not just lo and hi, so a rotated ancestor still yields an
  // axis-aligned box that encloses the whole block.
  for (int i = 1; i < 8; ++i) {
    const ePoint3 p = world.transformPoint(local.getCorner(i));
    box.merge(eBox3{p, p});
  }
  return box;
}

}  // namespace

// The base pivot stands in the middle of the footprint at floor height, and litBox stands on its
// origin with half the size; for lo (0, 0, 0) and hi (100, 40, 20) the base sits at (50, 20, 0)
// and the mesh spans 0..100, 0..40, 0..20 of parent space.
eTriMesh* solidBlock(const char* name, eGroup* parent, eMaterial* material, const ePoint3& lo, const ePoint3& hi) {
  ePivot* base = new ePivot(eString(name) + "Base", parent);
  eSRP at = eSRP::identity();
  at.position = ePoint3((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, lo.z);
  base->setLocal(at);
  eTriMesh* block = litBox(name, base, material, (hi - lo) * 0.5f);
  // The collision box is given in world coordinates, so it depends on the places already set on
  // parent and its ancestors when this runs.
  new eALBox(block, worldBoxUnder(parent, lo, hi));
  return block;
}

eTriMesh* facesMesh(const char* name, eGroup* parent, eMaterial* material, const eBox3& bounds,
                    const ePoint3 (*faces)[4], int32_t count) {
  eTriMesh* mesh = new eTriMesh(eString(name), parent, material, bounds);
  eGeoSet* set = new eGeoSet;
  mesh->setGeoSet(set);
  int32_t triangles = 0;
  // A face whose third and fourth corners are equal counts as one triangle, any other face as two.
  for (int32_t f = 0; f < count; ++f) triangles += faces[f][2] != faces[f][3] ? 2 : 1;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_BOX_TREE);
  // Every face keeps four vertices, even a triangle, whose fourth vertex is a duplicate; indices
  // are stored as uint16_t, so 4 * count must stay within 65536.
  set->setVertexCount(4 * count);
  set->setTriangleCount(triangles);
  static const ePoint2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  int32_t v = 0, i = 0;
  for (int32_t f = 0; f < count; ++f) {
    const ePoint3* face = faces[f];
    // The normal comes from the first two edges, so each face must list its corners
    // counter-clockwise seen from the side the normal should face.
    ePoint3 n = cross(face[1] - face[0], face[2] - face[0]);
    n.normalize();
    const int32_t first = v;
    for (int32_t c = 0; c < 4; ++c) {
      set->_positions[0]->data[v] = ePoint4(face[c], 1);
      set->_normals[0]->data[v] = ePoint4(n.x, n.y, n.z, 0);
      set->_texCoords[0]->data[v] = corners[c];
      ++v;
    }
    static const int32_t order[6] = {0, 1, 2, 0, 2, 3};
    const int32_t indices = face[2] != face[3] ? 6 : 3;
    // A triangle takes only the first three entries of order, dropping the second triangle (0, 2,
    // 3).
    for (int32_t k = 0; k < indices; ++k) set->_indices->data[i++] = uint16_t(first + order[k]);
  }
  set->endEdit();
  return mesh;
}

eTriMesh* solidRamp(const char* name, eGroup* parent, eMaterial* material, const ePoint3& lo, const ePoint3& hi) {
  ePivot* base = new ePivot(eString(name) + "Base", parent);
  eSRP at = eSRP::identity();
  // Unlike solidBlock, the base sits at the low end's edge (lo.y), so the ramp runs from local y =
  // 0 up to y = l.
  at.position = ePoint3((lo.x + hi.x) / 2, lo.y, lo.z);
  base->setLocal(at);
  // w is half the width; l and h are the full length and height.
  const float w = (hi.x - lo.x) / 2, l = hi.y - lo.y, h = hi.z - lo.z;
  // The slope, the high end, the bottom and the two sides.
  const ePoint3 faces[5][4] = {
      {{-w, 0, 0}, {w, 0, 0}, {w, l, h}, {-w, l, h}},
      {{w, l, 0}, {-w, l, 0}, {-w, l, h}, {w, l, h}},
      {{-w, 0, 0}, {-w, l, 0}, {w, l, 0}, {w, 0, 0}},
      {{w, 0, 0}, {w, l, 0}, {w, l, h}, {w, l, h}},
      {{-w, 0, 0}, {-w, l, h}, {-w, l, 0}, {-w, l, 0}},
  };
  // Five faces, three quads and two triangles, make 8 triangles over 20 vertices.
  eTriMesh* ramp = facesMesh(name, base, material, eBox3{ePoint3(-w, 0, 0), ePoint3(w, l, h)}, faces, 5);
  new eALBox(ramp, worldBoxUnder(parent, lo, hi));
  return ramp;
}

// A plain transform at the position at, with identity rotation and scale.
eTransform* placedTransform(const char* name, eGroup* parent, const ePoint3& at) {
  eTransform* node = new eTransform(eString(name), parent);
  eSRP place = eSRP::identity();
  place.position = at;
  node->setLocal(place);
  return node;
}

eTriMesh* flatBox(const char* name, eGroup* parent, uint32_t rgb, const ePoint3& half) {
  // Both squares of the checkerboard get the same colour with full alpha, so the texture is one
  // solid colour.
  const uint32_t opaque = rgb | 0xFF000000u;
  eRef<eMaterial> flat = litMaterial(name, new eCheckerboard(8, 8, 4, 4, eBitmap::RGBA8, opaque, opaque));
  // Unlit, the emission is the colour the texture is multiplied by.
  flat->_state->setLighting(false);
  // A white emission lets the texture's colour show at full strength.
  flat->_state->_emissive = ePoint4(1, 1, 1, 1);
  return litBox(name, parent, flat, half);
}

namespace {

// The start-up dialog's texts: each language's own name and the words of
// the resolution list.
const Text kDialogTexts[] = {
    {"pc_language_name", {"English", "Polski", "Français", "Deutsch", "Italiano", "Español"}},
    {"pc_chooseResolution",
     {"CHOOSE RESOLUTION:", "WYBIERZ ROZDZIELCZOŚĆ:", "CHOISISSEZ LA RÉSOLUTION :", "AUFLÖSUNG WÄHLEN:",
      "SCEGLI LA RISOLUZIONE:", "ELIGE LA RESOLUCIÓN:"}},
    {"pc_resolution", {"Resolution", "Rozdzielczość", "Résolution", "Auflösung", "Risoluzione", "Resolución"}},
    {"pc_mode", {"Mode", "Tryb", "Mode", "Modus", "Modalità", "Modo"}},
    {"pc_fullscreen",
     {"Full screen", "Pełny ekran", "Plein écran", "Vollbild", "Schermo intero", "Pantalla completa"}},
    {"pc_windowed", {"Window", "Okno", "Fenêtre", "Fenster", "Finestra", "Ventana"}},
};

// The credits' captions and thanks, then the names, which read the same in
// all languages.
const Text kCreditsTexts[] = {
    {"cr_digital_credits",
     {"Credits of this edition", "Twórcy tego wydania", "Crédits de cette édition", "Mitwirkende dieser Ausgabe",
      "Riconoscimenti di questa edizione", "Créditos de esta edición"}},
    {"cr_programmer",
     {"Programming", "Programowanie", "Programmation", "Programmierung", "Programmazione", "Programación"}},
    {"cr_executive_producer",
     {"Executive producer", "Producent wykonawczy", "Producteur exécutif", "Ausführender Produzent",
      "Produttore esecutivo", "Productor ejecutivo"}},
    {"cr_producer", {"Producer", "Producent", "Producteur", "Produzent", "Produttore", "Productor"}},
    {"cr_marketing_director",
     {"Marketing director", "Dyrektor marketingu", "Directeur marketing", "Marketingleitung", "Direttore marketing",
      "Director de marketing"}},
    {"cr_pr_and_marketing",
     {"PR and marketing", "PR i marketing", "Relations presse et marketing", "PR und Marketing", "PR e marketing",
      "Prensa y marketing"}},
    {"cr_marketing_art",
     {"Marketing art", "Grafika marketingowa", "Graphismes marketing", "Marketing-Grafik", "Grafica di marketing",
      "Arte de marketing"}},
    {"cr_qa",
     {"Quality assurance", "Kontrola jakości", "Assurance qualité", "Qualitätssicherung", "Controllo qualità",
      "Control de calidad"}},
    {"cr_thank_you_caption1", {"Thank you", "Dziękujemy", "Merci", "Danke", "Grazie", "¡Gracias"}},
    {"cr_thank_you_caption2",
     {"for playing!", "za wspólną grę!", "d'avoir joué !", "fürs Spielen!", "per aver giocato!", "por jugar!"}},
    {"cr_thank_you_text1",
     {"Every picture, sound, song and text", "Każdy obraz, dźwięk, utwór i tekst",
      "Chaque image, chaque son, chaque air et chaque texte", "Jedes Bild, jeder Klang, jedes Lied und jeder Text",
      "Ogni immagine, suono, brano e testo", "Cada imagen, sonido, canción y texto"}},
    {"cr_thank_you_text2",
     {"of this game was made for it", "tej gry powstał specjalnie dla niej", "de ce jeu a été créé pour lui",
      "dieses Spiels wurde eigens dafür geschaffen,", "di questo gioco è stato creato apposta",
      "de este juego se hizo para él"}},
    {"cr_thank_you_text3",
     {"with the project's own tools.", "we własnych narzędziach projektu.", "avec les propres outils du projet.",
      "mit den eigenen Werkzeugen des Projekts.", "con gli strumenti del progetto.",
      "con las propias herramientas del proyecto."}},
    {"cr_thank_you_text4",
     {"Thanks to everyone who played early levels,", "Dziękujemy wszystkim, którzy grali w pierwsze poziomy,",
      "Merci à tous ceux qui ont joué aux premiers niveaux,", "Danke allen, die frühe Level gespielt,",
      "Grazie a chi ha giocato i primi livelli,", "Gracias a quienes jugaron los primeros niveles,"}},
    {"cr_thank_you_text5",
     {"reported faults and suggested changes.", "zgłaszali błędy i podsuwali zmiany.",
      "signalé des erreurs et proposé des changements.", "Fehler gemeldet und Änderungen vorgeschlagen haben.",
      "segnalato errori e suggerito modifiche.", "informaron de errores y propusieron cambios."}},
    {"cr_thank_you_text6",
     {"And thank you for reaching the end.", "I dziękujemy Tobie za dotarcie do końca.",
      "Et merci à vous d'être allé jusqu'au bout.", "Und danke dir, dass du bis zum Ende gekommen bist.",
      "E grazie a te per essere arrivato alla fine.", "Y gracias a ti por llegar hasta el final."}},
    {"cr_thank_you_text7",
     {"See you on the next adventure!", "Do zobaczenia w następnej przygodzie!",
      "À bientôt pour une nouvelle aventure !", "Bis zum nächsten Abenteuer!", "Alla prossima avventura!",
      "¡Hasta la próxima aventura!"}},
    {"cr_original_credits",
     {"Original game", "Oryginalna gra", "Jeu original", "Originalspiel", "Gioco originale", "Juego original"}},
    {"cr_lead_programmer",
     {"Lead programmer", "Główny programista", "Programmeur principal", "Leitender Programmierer",
      "Programmatore capo", "Programador jefe"}},
    {"cr_programmers",
     {"Programmers", "Programiści", "Programmeurs", "Programmierer", "Programmatori", "Programadores"}},
    {"cr_tools_programmer",
     {"Tools programmer", "Programista narzędzi", "Programmeur des outils", "Werkzeugprogrammierer",
      "Programmatore degli strumenti", "Programador de herramientas"}},
    {"cr_game_designer",
     {"Game designer", "Projektant gry", "Concepteur du jeu", "Spieldesigner", "Game designer",
      "Diseñador del juego"}},
    {"cr_concept_art_and_character_designer",
     {"Concept art and character design", "Szkice koncepcyjne i projekty postaci",
      "Concept art et création des personnages", "Konzeptgrafik und Figurendesign",
      "Concept art e design dei personaggi", "Arte conceptual y diseño de personajes"}},
    {"cr_level_designers",
     {"Level designers", "Projektanci poziomów", "Concepteurs des niveaux", "Leveldesigner", "Level designer",
      "Diseñadores de niveles"}},
    {"cr_character_modeling_and_animation",
     {"Character modelling and animation", "Modele i animacja postaci", "Modélisation et animation des personnages",
      "Figurenmodellierung und Animation", "Modellazione e animazione dei personaggi",
      "Modelado y animación de personajes"}},
    {"cr_lead_2d_artist",
     {"Lead 2D artist", "Główny grafik 2D", "Graphiste 2D principal", "Leitender 2D-Grafiker", "Grafico 2D capo",
      "Artista 2D jefe"}},
    {"cr_sound_and_music",
     {"Sound and music", "Dźwięk i muzyka", "Son et musique", "Ton und Musik", "Suono e musica",
      "Sonido y música"}},
};

struct CreditsName {
  const char* tag;
  const char* name;
};
const CreditsName kCreditsNames[] = {
    {"cr_digital_company", "The Zib 2 Project"},
    {"cr_digital_web", "www.zib2.example"},
    {"cr_original_company", "The Zib 2 Team"},
    {"pr_programmer", "Olek Brzozowy"},
    {"pr_executive_producer", "Maren Holt"},
    {"pr_producer", "Iwo Sadowy"},
    {"pr_marketing_director", "Lena Marsh"},
    {"pr_pr_and_marketing", "Kaja Wierzba"},
    {"pr_marketing_art", "Felix Rowan"},
    {"pr_qa1", "Nina Okoń"},
    {"pr_qa2", "Piotr Jeżyk"},
    {"pr_lead_programmer", "Jan Kret"},
    {"pr_programmers1", "Ewa Sikorka"},
    {"pr_programmers2", "Adam Borsuk"},
    {"pr_tools_programmer", "Ola Dzięcioł"},
    {"pr_game_designer", "Marek Wilga"},
    {"pr_concept_art_and_character_designer", "Zofia Łasica"},
    {"pr_level_designers1", "Bruno Gil"},
    {"pr_level_designers2", "Hanna Czapla"},
    {"pr_level_designers3", "Igor Puszczyk"},
    {"pr_level_designers4", "Kasia Sroka"},
    {"pr_character_modeling_and_animation1", "Leon Żuraw"},
    {"pr_character_modeling_and_animation2", "Dora Kawka"},
    {"pr_lead_2d_artist", "Rita Gawron"},
    {"pr_sound_and_music1", "Staś Dudek"},
    {"pr_sound_and_music2", "Wiola Skowronek"},
};

// The entries of the language file, in its text form: the start-up
// dialog's, the credits, the game's texts and each level's titles, numbered
// by the level's place in the level table (a level without titles has none).
std::string languageEntries() {
  std::string text;
  // Writes "[tag]" and then one line per language, "code = \"words\""; with same set, every
  // language takes texts[0], and a null text is written as "".
  const auto entry = [&](const char* tag, const char* const* texts, bool same) {
    text += std::string("[") + tag + "]\n";
    for (int32_t l = 0; l < kLanguageCount; ++l) {
      const char* words = texts[same ? 0 : l];
      text += std::string(kLanguageCodes[l]) + " = \"" + (words ? words : "") + "\"\n";
    }
  };
  const auto table = [&](const char* comment, std::span<const Text> rows) {
    text += std::string("// ") + comment + "\n";
    for (const Text& row : rows) entry(row.tag, row.text, false);
  };
  table("The start-up dialog.", kDialogTexts);
  table("The credits.", kCreditsTexts);
  // Each name is passed as a one-element array through &n.name, which works only because same
  // makes entry read index 0 alone.
  for (const CreditsName& n : kCreditsNames) entry(n.tag, &n.name, true);
  table("The game.", gameTexts());
  table("The snow level's story.", storyTexts());
  text += "// The levels' titles.\n";
  // Levels follow kLevelNames order, and the tag counts from 1 in that order: the third level
  // there becomes "level_3" and "level_3_short". A level missing from levelTitles gets no entry,
  // but the numbers of the others stay the same.
  for (int32_t i = 0; i < int32_t(std::size(kLevelNames)); ++i)
    for (const LevelTitle& level : levelTitles()) {
      if (std::string(level.level) != kLevelNames[i]) continue;
      const std::string tag = "level_" + std::to_string(i + 1);
      entry(tag.c_str(), level.title, false);
      entry((tag + "_short").c_str(), level.shortTitle, false);
    }
  return text;
}

}  // namespace

Bytes languageFile() {
  // The header lists the language count and lang1, lang2, … with their codes, in kLanguageCodes
  // order.
  std::string settings = "[lang/settings]\ncount = " + std::to_string(kLanguageCount) + "\n";
  for (int32_t l = 0; l < kLanguageCount; ++l)
    settings += "lang" + std::to_string(l + 1) + " = " + kLanguageCodes[l] + "\n";
  // Starts with a byte order mark and turns each "\n" into "\r\n" once the text has been converted
  // to UTF-16.
  std::u16string text = u"\uFEFF";
  for (char16_t c : utf16((settings + languageEntries()).c_str())) text += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
  Bytes bytes;
  // Writes each unit low byte first (little endian): 'A' (0x0041) becomes 41 00, and the mark
  // becomes FF FE.
  for (char16_t c : text) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  return bytes;
}

Bytes argumentFile(const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  // Scrambles in place, so the file has the same length as the text.
  scrambleBytes(reinterpret_cast<char*>(bytes.data()), int32_t(bytes.size()));
  return bytes;
}

Bytes defaultArgumentFile() {
  return argumentFile(
      "// Options read before those of the command line, one a line, for example:\n"
      "// -nosv\n");
}

Bytes archiveBytes(eObject* object) {
  eArchive ar;
  // The archive is tagged with kSceneFileVersion; SaveClose must come before data() and length()
  // are read.
  ar.beginSave(kSceneFileVersion, false);
  // serializeObject takes the address of the pointer, so object must be a local copy.
  ar.serializeObject(&object);
  ar.SaveClose();
  return Bytes(ar.data(), ar.data() + ar.length());
}

bool writeMediaFile(const std::string& folder, const char* name, const Bytes& bytes) {
  const std::filesystem::path path = std::filesystem::path(folder) / name;
  std::error_code error;
  // Missing folders are made first; errors are collected in error instead of thrown, and a failure
  // surfaces as the fopen below failing.
  std::filesystem::create_directories(path.parent_path(), error);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Succeeds only if every byte was written and the file also closed without error.
  return std::fclose(f) == 0 && written;
}

bool writeDemoMedia(const std::string& folder) {
  // Stops at the first failure, so the argument file is not written when the language file fails.
  return writeMediaFile(folder, kLanguageFile, languageFile()) &&
         writeMediaFile(folder, kArgumentFile, defaultArgumentFile());
}

}  // namespace demo
