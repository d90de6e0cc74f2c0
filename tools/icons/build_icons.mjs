// Rasterises the icons named in manifest.json from the game-icons set into white-on-transparent PNGs.
// Usage: node build_icons.mjs ICONS_JSON MANIFEST OUT_DIR
import { readFileSync, writeFileSync, mkdirSync, existsSync, rmSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { tmpdir } from "node:os";

const [setPath, manifestPath, outDir] = process.argv.slice(2);
const set = JSON.parse(readFileSync(setPath, "utf8"));
const manifest = JSON.parse(readFileSync(manifestPath, "utf8"));
const size = 128;
mkdirSync(outDir, { recursive: true });

let made = 0;
const unknown = [];
for (const [name, iconId] of Object.entries(manifest)) {
  const icon = set.icons[iconId];
  if (!icon) { unknown.push(`${name} -> ${iconId}`); continue; }
  const out = join(outDir, `${name}.png`);
  if (existsSync(out)) continue;
  const w = icon.width ?? set.width ?? 512;
  const h = icon.height ?? set.height ?? 512;
  const body = icon.body.replaceAll("currentColor", "#ffffff");
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${w} ${h}" width="${size}" height="${size}">${body}</svg>`;
  const svgPath = join(tmpdir(), `ov-icon-${process.pid}-${name}.svg`);
  writeFileSync(svgPath, svg);
  execFileSync("rsvg-convert", ["-w", String(size), "-h", String(size), "-o", out, svgPath]);
  rmSync(svgPath);
  made++;
}
if (unknown.length) {
  console.error(`icons: not in the set: ${unknown.join(", ")}`);
  process.exit(1);
}
if (made) console.log(`icons: rasterised ${made}`);
