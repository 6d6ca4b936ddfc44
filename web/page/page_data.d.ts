// The page's data, written at build time by make_page_data.py from the
// program's own tables.

/** The 8x16 glyph of every byte of code page 437, 32 hex digits a glyph, byte 00h first. */
export const Glyphs: string;
/** The PC's sixteen colours as 0xRRGGBB, colour 0 first. */
export const Palette: number[];
/** The character of every byte of code page 437, byte 00h first. */
export const CodePage: string;
/** The key that opens each file at the menu, by the file's name. */
export const MenuKeys: Record<string, string>;
