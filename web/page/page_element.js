// The page's elements by their ids, which index.html gives them all.

/** @param {string} id */
export function byId(id) { return /** @type {HTMLElement} */ (document.getElementById(id)); }

/** @param {string} id */
export function canvasById(id) { return /** @type {HTMLCanvasElement} */ (byId(id)); }

/** @param {string} id */
export function inputById(id) { return /** @type {HTMLInputElement} */ (byId(id)); }

/**
 * The buttons that the selector finds.
 * @param {string} selector
 */
export function buttons(selector) {
  return Array.from(/** @type {NodeListOf<HTMLButtonElement>} */ (document.querySelectorAll(selector)));
}
