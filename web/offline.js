// The page's offline copy: the worker beside the page (sw.js) is registered
// once the page has loaded, so that its copy of the site does not compete
// with the game's own download. Browsers give workers only to pages served
// over HTTPS or from this computer: elsewhere the game plays online as ever.
'use strict';
(function () {
  if (!('serviceWorker' in navigator))
    return;
  const register = () => navigator.serviceWorker.register('sw.js').catch(() => {
    // No worker (storage refused, or a server without sw.js): online only.
  });
  if (document.readyState === 'complete')
    register();
  else
    window.addEventListener('load', register, { once: true });
})();
