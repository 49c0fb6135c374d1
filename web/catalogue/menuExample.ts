// The example menu file offered as a template: every kind of entry the import knows, including
// products without a price and products marked for review.

const MARKET_PRICE = "Selon l'arrivage du jour";

export const MENU_EXAMPLE = {
  $schema: "./menu-import.schema.json",
  restaurant: { name: "Café du Port" },
  currency: "DZD",
  categories: [
    {
      name: "Entrées",
      note: "Notes are for whoever maintains this file — Quenzo reads them but does not store them.",
      products: [
        { name: "Soupe du jour", price: 600 },
        {
          name: "Salade César",
          price: 1000,
          description: "Romaine - Poulet grillé - Parmesan - Croûtons",
        },
        {
          name: "Burrata",
          price: 1400,
          description: "Burrata - Tomate cerise - Roquette - Basilic",
        },
      ],
    },
    {
      name: "Pizzas",
      products: [
        { name: "Margherita", price: 900, description: "Mozzarella - Tomate - Basilic" },
        {
          name: "Burrata",
          price: 1900,
          description: "Sauce pesto - Burrata - Tomate cerise - Roquette",
        },
        {
          name: "Quatre fromages",
          price: 1500,
          description: "Mozzarella - Gruyère - Cheddar - Roquefort",
          needs_review: true,
        },
        {
          name: "Napolitaine",
          price: null,
          description: "Mozzarella - Câpres - Anchois - Olive - Basilic",
          needs_review: true,
        },
      ],
    },
    {
      name: "Poissons",
      note: "Market-priced counter — the board is written up each morning.",
      products: [
        { name: "Daurade", price: null, price_text: MARKET_PRICE },
        { name: "Loup de mer", price: null, price_text: MARKET_PRICE },
        { name: "Paella", price: 3500, description: "Riz - Fruits de mer - Poulet - Safran" },
      ],
    },
    {
      name: "Desserts",
      products: [
        { name: "Crème brûlée", price: 600 },
        { name: "Fondant au chocolat", price: 600 },
        { name: "Salade de fruits", price: 600 },
      ],
    },
    {
      name: "Boissons chaudes",
      products: [
        { name: "Café", price: 150 },
        { name: "Thé à la menthe", price: 200 },
        { name: "Chocolat chaud", price: 400 },
      ],
    },
  ],
};
