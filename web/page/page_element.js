// The page's elements by their ids, which index.html gives them all.

/** @param {string} id */
export function byId(id) { return /** @type {HTMLElement} */ (document.getElementById(id)); }
