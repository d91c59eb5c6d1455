// The page on a phone or a tablet: the canvas keeps every touch for the
// game (no scrolling, no zoom on a double tap, no text selection, no menu on
// a long press), and the loading screen offers the full screen.
'use strict';
(function () {
  const style = document.createElement('style');
  style.textContent = `
    html, body { overscroll-behavior: none; touch-action: none; }
    body, #canvas { user-select: none; -webkit-user-select: none; -webkit-touch-callout: none; }
    #canvas { touch-action: none; }
    #fullScreen { font: inherit; padding: 0.6em 1.4em; min-height: 48px; }
    #fullScreen[hidden] { display: none; }`;
  document.head.appendChild(style);

  // A long press is no menu anywhere on the page.
  window.addEventListener('contextmenu', (event) => event.preventDefault());

  // Only where the screen is touched: a mouse-and-keyboard player sees the page as before.
  const touchOnly = matchMedia('(any-pointer: coarse)').matches &&
    !matchMedia('(any-pointer: fine)').matches;
  const root = document.documentElement;
  if (!touchOnly || !root.requestFullscreen)
    return;
  const button = document.createElement('button');
  button.id = 'fullScreen';
  button.type = 'button';
  button.textContent = 'Full screen';
  button.addEventListener('click', () => {
    root.requestFullscreen().catch(() => {});
    button.hidden = true;
  });
  document.getElementById('message').appendChild(button);
})();
